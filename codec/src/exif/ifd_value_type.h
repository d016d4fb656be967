#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace codec {

// The TIFF/EXIF field types; a member's index is its type code. C++ keywords get a trailing
// underscore (short_, long_, double_); the text form uses the plain names.
enum class IfdValueType : uint8_t {
    none,
    byte,
    ascii,
    short_,
    long_,
    rational,
    sByte,
    undefined,
    sShort,
    sLong,
    sRational,
    single,
    double_,
    ifd,
};

inline constexpr int kIfdValueTypeCount = 14;

// The members indexed by type code.
inline constexpr std::array<IfdValueType, kIfdValueTypeCount> kIfdValueTypes = {
    IfdValueType::none,    IfdValueType::byte,     IfdValueType::ascii,     IfdValueType::short_,
    IfdValueType::long_,   IfdValueType::rational, IfdValueType::sByte,     IfdValueType::undefined,
    IfdValueType::sShort,  IfdValueType::sLong,    IfdValueType::sRational, IfdValueType::single,
    IfdValueType::double_, IfdValueType::ifd,
};

// Bytes one element takes in a file, indexed by type code.
inline constexpr std::array<int, kIfdValueTypeCount> kIfdValueTypeSize = {0, 1, 1, 2, 4, 8, 1,
                                                                          1, 2, 4, 8, 4, 8, 4};

constexpr int ifdValueTypeSize(IfdValueType type) {
    return kIfdValueTypeSize[static_cast<int>(type)];
}

// The member of a type code, or absent for codes of 14 and more.
constexpr std::optional<IfdValueType> ifdValueTypeFromCode(uint32_t code) {
    if (code >= kIfdValueTypeCount) return std::nullopt;
    return kIfdValueTypes[code];
}

// "IfdValueType.sRational" and so on.
std::string toString(IfdValueType type);

}  // namespace codec
