/*
 * Turns one channel record into a role, a sample type and a sample size. The role comes from the
 * channel's name alone and the size from its type code, while the sampling steps are stored
 * unchecked.
 */
#include "formats/exr/exr_channel.h"

#include <stdexcept>
#include <utility>

namespace codec {

namespace {

// The match is exact and case-sensitive, so "r" and "layer.R" both become other.
ExrChannelName nameTypeOf(const std::string& name) {
    if (name == "R") return ExrChannelName::red;
    if (name == "G") return ExrChannelName::green;
    if (name == "B") return ExrChannelName::blue;
    if (name == "A") return ExrChannelName::alpha;
    return ExrChannelName::other;
}

}  // namespace

std::string toString(ExrChannelType type) {
    switch (type) {
        case ExrChannelType::uint:
            return "ExrChannelType.uint";
        case ExrChannelType::half:
            return "ExrChannelType.half";
        case ExrChannelType::float32:
            return "ExrChannelType.float";
    }
    // Reached only by a value cast from outside the enumerators.
    return "ExrChannelType.unknown";
}

std::string toString(ExrChannelName name) {
    switch (name) {
        case ExrChannelName::red:
            return "ExrChannelName.red";
        case ExrChannelName::green:
            return "ExrChannelName.green";
        case ExrChannelName::blue:
            return "ExrChannelName.blue";
        case ExrChannelName::alpha:
            return "ExrChannelName.alpha";
        case ExrChannelName::other:
            return "ExrChannelName.other";
    }
    return "ExrChannelName.unknown";
}

// The member name is declared before nameType, so it already holds the moved string when
// nameTypeOf reads it.
ExrChannel::ExrChannel(std::string channelName, uint32_t typeCode, int64_t xs, int64_t ys)
    : name(std::move(channelName)),
      nameType(nameTypeOf(name)),
      dataType(ExrChannelType::uint),
      dataSize(4),
      xSampling(xs),
      ySampling(ys),
      isColorChannel(nameType != ExrChannelName::other) {
    // Must come before the cast, which would accept any number.
    if (typeCode > 2) throw std::invalid_argument("EXR pixel type " + std::to_string(typeCode));
    dataType = static_cast<ExrChannelType>(typeCode);
    dataSize = dataType == ExrChannelType::half ? 2 : 4;
}

}  // namespace codec
