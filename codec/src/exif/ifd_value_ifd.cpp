/*
 * Reads, writes and compares a single directory offset, held in 64 bits but stored in 32.
 */
#include "exif/ifd_value_ifd.h"

#include <stdexcept>

#include "exif/ifd_list_value.h"
#include "util/input_buffer.h"
#include "util/output_buffer.h"

namespace codec {

IfdValueIfd IfdValueIfd::data(InputBuffer& input) {
    return IfdValueIfd(input.readInt32());
}

std::unique_ptr<IfdValue> IfdValueIfd::clone() const {
    return std::make_unique<IfdValueLong>(static_cast<uint32_t>(value));
}

void IfdValueIfd::write(OutputBuffer& output) const {
    // The cast keeps the low 32 bits, so a negative offset is written with the bits it was read
    // from.
    output.writeUint32(static_cast<uint32_t>(value));
}

void IfdValueIfd::setInt(int64_t) {
    throw std::logic_error("setInt is not defined for IfdValueType.ifd");
}

bool IfdValueIfd::equals(const IfdValue& other) const {
    // A clone is an IfdValueLong, so it does not equal its source here.
    const auto* o = dynamic_cast<const IfdValueIfd*>(&other);
    return o != nullptr && o->value == value;
}

}  // namespace codec
