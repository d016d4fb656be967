#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exif/ifd_value_type.h"

namespace codec {

class OutputBuffer;

// A typed EXIF field value. Members hold their elements as numbers (or text), never as file
// bytes, so a value has no byte order of its own; `write` uses the output's byte order.
// Index errors (toInt/setInt outside the elements) throw std::out_of_range.
class IfdValue {
  public:
    virtual ~IfdValue() = default;

    virtual std::unique_ptr<IfdValue> clone() const = 0;
    // Number of elements; for text, its length + 1 (the closing zero byte).
    virtual int64_t length() const = 0;
    // length() × element size bytes, in the output's byte order.
    virtual void write(OutputBuffer& output) const = 0;
    virtual int64_t toInt(int64_t index = 0) const = 0;
    // The elements' bytes in memory order.
    virtual std::vector<uint8_t> toData() const = 0;
    virtual void setInt(int64_t value) = 0;
    virtual IfdValueType type() const = 0;
    virtual size_t hashCode() const = 0;
    virtual std::string toString() const = 0;
    // Equal only to a value of exactly the same member with the same elements.
    virtual bool equals(const IfdValue& other) const = 0;

    bool operator==(const IfdValue& other) const { return equals(other); }

  protected:
    IfdValue() = default;
    IfdValue(const IfdValue&) = default;
    IfdValue& operator=(const IfdValue&) = default;
};

}  // namespace codec
