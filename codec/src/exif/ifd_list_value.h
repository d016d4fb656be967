#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "exif/ifd_value.h"
#include "exif/ifd_value_type.h"
#include "exif/rational.h"

namespace codec {

class InputBuffer;

// The members that hold a list of elements of one type; each alias below is its own class.
template <typename T, IfdValueType kType>
class IfdListValue final : public IfdValue {
  public:
    using Element = T;

    IfdListValue() = default;
    // A value of the one element `element`.
    explicit IfdListValue(T element) : value{element} {}

    // A value over a copy of `values`.
    static IfdListValue list(std::vector<T> values) {
        IfdListValue v;
        v.value = std::move(values);
        return v;
    }
    // Reads `count` elements at the input's position in its byte order and advances past them.
    // Fails as the input fails when the elements do not lie inside its bytes.
    static IfdListValue data(InputBuffer& input, int64_t count);

    std::vector<T> value;

    std::unique_ptr<IfdValue> clone() const override {
        return std::make_unique<IfdListValue>(*this);
    }
    int64_t length() const override { return static_cast<int64_t>(value.size()); }
    void write(OutputBuffer& output) const override;
    int64_t toInt(int64_t index = 0) const override;
    std::vector<uint8_t> toData() const override;
    void setInt(int64_t v) override;
    IfdValueType type() const override { return kType; }
    size_t hashCode() const override;
    std::string toString() const override;
    bool equals(const IfdValue& other) const override {
        const auto* o = dynamic_cast<const IfdListValue*>(&other);
        return o != nullptr && o->value == value;
    }
};

using IfdByteValue = IfdListValue<uint8_t, IfdValueType::byte>;
using IfdValueShort = IfdListValue<uint16_t, IfdValueType::short_>;
using IfdValueLong = IfdListValue<uint32_t, IfdValueType::long_>;
using IfdValueRational = IfdListValue<Rational, IfdValueType::rational>;
using IfdValueSByte = IfdListValue<int8_t, IfdValueType::sByte>;
using IfdValueUndefined = IfdListValue<uint8_t, IfdValueType::undefined>;
using IfdValueSShort = IfdListValue<int16_t, IfdValueType::sShort>;
using IfdValueSLong = IfdListValue<int32_t, IfdValueType::sLong>;
using IfdValueSRational = IfdListValue<Rational, IfdValueType::sRational>;
using IfdValueSingle = IfdListValue<float, IfdValueType::single>;
using IfdValueDouble = IfdListValue<double, IfdValueType::double_>;

extern template class IfdListValue<uint8_t, IfdValueType::byte>;
extern template class IfdListValue<uint16_t, IfdValueType::short_>;
extern template class IfdListValue<uint32_t, IfdValueType::long_>;
extern template class IfdListValue<Rational, IfdValueType::rational>;
extern template class IfdListValue<int8_t, IfdValueType::sByte>;
extern template class IfdListValue<uint8_t, IfdValueType::undefined>;
extern template class IfdListValue<int16_t, IfdValueType::sShort>;
extern template class IfdListValue<int32_t, IfdValueType::sLong>;
extern template class IfdListValue<Rational, IfdValueType::sRational>;
extern template class IfdListValue<float, IfdValueType::single>;
extern template class IfdListValue<double, IfdValueType::double_>;

}  // namespace codec
