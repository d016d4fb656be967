/*
 * Implements the list-based field values once for all element types, choosing the reading, writing
 * and conversion code at compile time from the type constant. Elements are held as native numbers:
 * data converts them from the input's byte order and write converts them to the output's. The
 * instantiations at the end produce the code for each type that the header declares as extern.
 */
#include "exif/ifd_list_value.h"

#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "exif/double_text.h"
#include "util/bit_utils.h"
#include "util/input_buffer.h"
#include "util/output_buffer.h"

namespace codec {
namespace {

template <IfdValueType kType>
constexpr bool kIsRational = kType == IfdValueType::rational || kType == IfdValueType::sRational;

template <IfdValueType kType>
constexpr bool kIsFloat = kType == IfdValueType::single || kType == IfdValueType::double_;

// Members whose elements have no integer reading: toInt is always 0 and setInt undefined.
template <IfdValueType kType>
constexpr bool kHasNoInt = kType == IfdValueType::undefined || kIsFloat<kType>;

[[noreturn]] void throwIndex(int64_t index, size_t size) {
    throw std::out_of_range("IfdValue index " + std::to_string(index) + " outside " +
                            std::to_string(size) + " elements");
}

[[noreturn]] void throwNoSetInt(IfdValueType type) {
    throw std::logic_error("setInt is not defined for " + toString(type));
}

}  // namespace

// One-byte elements are copied as a block; wider ones are read one by one, so that the input
// applies its byte order.
template <typename T, IfdValueType kType>
IfdListValue<T, kType> IfdListValue<T, kType>::data(InputBuffer& input, int64_t count) {
    // Dividing the length instead of multiplying the count avoids overflow: with a length of 10
    // and 8-byte rationals, 10 / 8 = 1, so a count of 2 is refused.
    const int64_t size = ifdValueTypeSize(kType);
    // Checked up front so that a bad count never sizes an allocation.
    if (count < 0 || count > input.listLength() / size) {
        throw std::out_of_range("IfdValue count " + std::to_string(count) + " outside the input");
    }
    // The bound above looks at the total length only; this one also takes the current position
    // into account.
    input.check(input.offset, count * size);
    IfdListValue v;
    if constexpr (sizeof(T) == 1) {
        // Bytes need no byte order: copy them at once (maker notes can be large). Signed bytes
        // are two's complement patterns of the same width.
        const auto bytes =
            input.bytes().subspan(static_cast<size_t>(input.offset), static_cast<size_t>(count));
        v.value.resize(bytes.size());
        if (!bytes.empty()) std::memcpy(v.value.data(), bytes.data(), bytes.size());
        input.skip(count);
        return v;
    } else {
        v.value.reserve(static_cast<size_t>(count));
    }
    for (int64_t i = 0; i < count; ++i) {
        if constexpr (kType == IfdValueType::short_) {
            v.value.push_back(static_cast<uint16_t>(input.readUint16()));
        } else if constexpr (kType == IfdValueType::sShort) {
            v.value.push_back(uint16ToInt16(input.readUint16()));
        } else if constexpr (kType == IfdValueType::long_) {
            v.value.push_back(input.readUint32());
        } else if constexpr (kType == IfdValueType::sLong) {
            v.value.push_back(uint32ToInt32(input.readUint32()));
        } else if constexpr (kType == IfdValueType::rational) {
            // The two reads are separate statements because the evaluation order of function
            // arguments is not fixed, and the numerator comes first in the input.
            const int64_t numerator = input.readUint32();
            const int64_t denominator = input.readUint32();
            v.value.emplace_back(numerator, denominator);
        } else if constexpr (kType == IfdValueType::sRational) {
            const int64_t numerator = input.readInt32();
            const int64_t denominator = input.readInt32();
            v.value.emplace_back(numerator, denominator);
        } else if constexpr (kType == IfdValueType::single) {
            // Reinterprets the bits rather than converting the number: 0x3F800000 becomes 1.0.
            v.value.push_back(std::bit_cast<float>(input.readUint32()));
        } else {
            v.value.push_back(std::bit_cast<double>(static_cast<uint64_t>(input.readUint64())));
        }
    }
    return v;
}

template <typename T, IfdValueType kType>
void IfdListValue<T, kType>::write(OutputBuffer& output) const {
    for (const T& e : value) {
        if constexpr (sizeof(T) == 1) {
            output.writeByte(static_cast<uint8_t>(e));
        } else if constexpr (kType == IfdValueType::short_ || kType == IfdValueType::sShort) {
            // The cast keeps the two's complement pattern of signed elements, so -2 goes out as
            // 0xFFFE.
            output.writeUint16(static_cast<uint16_t>(e));
        } else if constexpr (kType == IfdValueType::long_ || kType == IfdValueType::sLong) {
            output.writeUint32(static_cast<uint32_t>(e));
        } else if constexpr (kIsRational<kType>) {
            // Keeps the low 32 bits, so a numerator of -1 is written as 0xFFFFFFFF.
            output.writeUint32(static_cast<uint32_t>(e.numerator));
            output.writeUint32(static_cast<uint32_t>(e.denominator));
        } else if constexpr (kType == IfdValueType::single) {
            // The bit pattern itself, so that every float (NaN payloads too) reads back exactly.
            output.writeUint32(std::bit_cast<uint32_t>(e));
        } else {
            output.writeFloat64(e);
        }
    }
}

template <typename T, IfdValueType kType>
int64_t IfdListValue<T, kType>::toInt(int64_t index) const {
    // Returns before the index test, so these types give 0 even for an index outside the elements.
    if constexpr (kHasNoInt<kType>) {
        return 0;
    } else {
        if (index < 0 || index >= static_cast<int64_t>(value.size())) {
            throwIndex(index, value.size());
        }
        const T& e = value[static_cast<size_t>(index)];
        // For example, -7/2 reads as -3.
        if constexpr (kIsRational<kType>) {
            // Integer division truncates toward zero; a zero denominator reads as 0.
            return e.denominator == 0 ? 0 : e.numerator / e.denominator;
        } else {
            return static_cast<int64_t>(e);
        }
    }
}

// Copies the elements as they lie in memory, so unlike write the result follows the machine's byte
// order: the short 1 gives 01 00 on a little-endian one. Rationals give an empty result whatever
// they hold.
template <typename T, IfdValueType kType>
std::vector<uint8_t> IfdListValue<T, kType>::toData() const {
    if constexpr (kIsRational<kType>) {
        return {};
    } else {
        std::vector<uint8_t> bytes(value.size() * sizeof(T));
        if (!bytes.empty()) std::memcpy(bytes.data(), value.data(), bytes.size());
        return bytes;
    }
}

// Changes the first element only and never adds one, so an empty list throws. The directory layout
// uses this to fill in offsets.
template <typename T, IfdValueType kType>
void IfdListValue<T, kType>::setInt(int64_t v) {
    if constexpr (kHasNoInt<kType> || kIsRational<kType>) {
        (void)v;
        throwNoSetInt(kType);
    } else {
        if (value.empty()) throwIndex(0, 0);
        // The low bits of the member's width, read in its signedness.
        using Unsigned = std::make_unsigned_t<T>;
        // Going through the unsigned type drops the high bits first: 65537 stored in an unsigned
        // short becomes 1, and 40000 in a signed one becomes -25536.
        value[0] = static_cast<T>(static_cast<Unsigned>(static_cast<uint64_t>(v)));
    }
}

template <typename T, IfdValueType kType>
size_t IfdListValue<T, kType>::hashCode() const {
    // Starting from the type lets equal elements of different types hash differently, as equals
    // also tells them apart. The factor 31 makes the order of elements count.
    size_t h = static_cast<size_t>(kType);
    for (const T& e : value) {
        size_t eh;
        if constexpr (kIsRational<kType>) {
            eh = e.hashCode();
        } else {
            eh = std::hash<T>{}(e);
        }
        h = h * 31 + eh;
    }
    return h;
}

template <typename T, IfdValueType kType>
std::string IfdListValue<T, kType>::toString() const {
    if constexpr (kType == IfdValueType::undefined) {
        return "<data>";
    } else {
        auto text = [](const T& e) -> std::string {
            if constexpr (kIsRational<kType>) {
                return e.toString();
            } else if constexpr (kIsFloat<kType>) {
                return doubleToText(static_cast<double>(e));
            } else {
                return std::to_string(static_cast<int64_t>(e));
            }
        };
        // A single element appears without brackets, as in "5"; two give "[5, 6]" and an empty
        // list gives "[]".
        if (value.size() == 1) return text(value[0]);
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0) out += ", ";
            out += text(value[i]);
        }
        return out + "]";
    }
}

// The member definitions are visible in this source file only, so a new element type needs a line
// here as well as its extern declaration in the header; otherwise its users fail to link.
template class IfdListValue<uint8_t, IfdValueType::byte>;
template class IfdListValue<uint16_t, IfdValueType::short_>;
template class IfdListValue<uint32_t, IfdValueType::long_>;
template class IfdListValue<Rational, IfdValueType::rational>;
template class IfdListValue<int8_t, IfdValueType::sByte>;
template class IfdListValue<uint8_t, IfdValueType::undefined>;
template class IfdListValue<int16_t, IfdValueType::sShort>;
template class IfdListValue<int32_t, IfdValueType::sLong>;
template class IfdListValue<Rational, IfdValueType::sRational>;
template class IfdListValue<float, IfdValueType::single>;
template class IfdListValue<double, IfdValueType::double_>;

}  // namespace codec
