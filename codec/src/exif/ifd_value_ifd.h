#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exif/ifd_value.h"

namespace codec {

class InputBuffer;

// A field of type `ifd` with one element: the offset of a directory from the start of the
// TIFF structure. Its clone is an IfdValueLong, so copied images write such fields as `long`.
class IfdValueIfd final : public IfdValue {
  public:
    explicit IfdValueIfd(int64_t offset) : value(offset) {}

    // Reads one signed 32-bit offset.
    static IfdValueIfd data(InputBuffer& input);

    int64_t value;

    std::unique_ptr<IfdValue> clone() const override;
    int64_t length() const override { return 1; }
    void write(OutputBuffer& output) const override;
    int64_t toInt(int64_t = 0) const override { return value; }
    std::vector<uint8_t> toData() const override { return {}; }
    void setInt(int64_t) override;
    IfdValueType type() const override { return IfdValueType::ifd; }
    size_t hashCode() const override { return static_cast<size_t>(value); }
    std::string toString() const override { return "Ifd@" + std::to_string(value); }
    bool equals(const IfdValue& other) const override;
};

}  // namespace codec
