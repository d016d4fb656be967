/*
 * Reads and writes text fields, keeping the text without the closing zero byte that the file
 * format counts as part of its length.
 */
#include "exif/ifd_value_ascii.h"

#include <functional>
#include <stdexcept>

#include "util/input_buffer.h"
#include "util/output_buffer.h"

namespace codec {

IfdValueAscii IfdValueAscii::data(InputBuffer& input, int64_t count) {
    // A count of zero or less reads nothing and leaves the position alone.
    if (count <= 0) return IfdValueAscii();
    input.check(input.offset, count - 1);
    const auto bytes =
        input.bytes().subspan(static_cast<size_t>(input.offset), static_cast<size_t>(count - 1));
    // For "abc" the count is 4: three bytes are taken and the position stops before the fourth.
    input.skip(count - 1);
    return IfdValueAscii(std::string(bytes.begin(), bytes.end()));
}

void IfdValueAscii::write(OutputBuffer& output) const {
    for (const char c : value) output.writeByte(static_cast<uint8_t>(c));
    // Restores the byte that length() counts, which keeps computed offsets right.
    output.writeByte(0);
}

void IfdValueAscii::setInt(int64_t) {
    throw std::logic_error("setInt is not defined for IfdValueType.ascii");
}

size_t IfdValueAscii::hashCode() const {
    return std::hash<std::string>{}(value);
}

bool IfdValueAscii::equals(const IfdValue& other) const {
    const auto* o = dynamic_cast<const IfdValueAscii*>(&other);
    return o != nullptr && o->value == value;
}

}  // namespace codec
