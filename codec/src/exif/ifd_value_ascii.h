#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exif/ifd_value.h"

namespace codec {

class InputBuffer;

// An ascii field: one character per file byte (codes 0 to 255), without the closing zero.
class IfdValueAscii final : public IfdValue {
  public:
    IfdValueAscii() = default;
    explicit IfdValueAscii(std::string text) : value(std::move(text)) {}

    // The first count − 1 bytes (inner zero bytes included); the field's last byte is its
    // terminator and is not read. Count 0 gives the empty text.
    static IfdValueAscii data(InputBuffer& input, int64_t count);

    std::string value;

    std::unique_ptr<IfdValue> clone() const override {
        return std::make_unique<IfdValueAscii>(*this);
    }
    int64_t length() const override { return static_cast<int64_t>(value.size()) + 1; }
    void write(OutputBuffer& output) const override;
    int64_t toInt(int64_t = 0) const override { return 0; }
    std::vector<uint8_t> toData() const override { return {value.begin(), value.end()}; }
    void setInt(int64_t) override;
    IfdValueType type() const override { return IfdValueType::ascii; }
    size_t hashCode() const override;
    // The text itself.
    std::string toString() const override { return value; }
    bool equals(const IfdValue& other) const override;
};

}  // namespace codec
