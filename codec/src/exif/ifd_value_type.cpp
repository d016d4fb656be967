/*
 * Gives field types their text form, with the type code as index into a name table.
 */
#include "exif/ifd_value_type.h"

namespace codec {

std::string toString(IfdValueType type) {
    // The order must follow the enum: code 8 is "sShort".
    static constexpr std::array<const char*, kIfdValueTypeCount> kNames = {
        "none",      "byte",   "ascii", "short",     "long",   "rational", "sByte",
        "undefined", "sShort", "sLong", "sRational", "single", "double",   "ifd"};
    return std::string("IfdValueType.") + kNames[static_cast<int>(type)];
}

}  // namespace codec
