#pragma once

#include <cstdint>
#include <string>

namespace codec {

// A channel's pixel type; the file's codes 0, 1, 2.
enum class ExrChannelType : uint8_t { uint, half, float32 };

// A channel's role; the first four are the output pixel channels 0 to 3.
enum class ExrChannelName : uint8_t { red, green, blue, alpha, other };

// "ExrChannelType.half", "ExrChannelName.red"
std::string toString(ExrChannelType type);
std::string toString(ExrChannelName name);

// One record of a part's channel list.
class ExrChannel {
  public:
    // Fails (std::invalid_argument) on a pixel type code of 3 or more.
    ExrChannel(std::string name, uint32_t typeCode, int64_t xSampling, int64_t ySampling);

    std::string name;
    ExrChannelName nameType;
    ExrChannelType dataType;
    int dataSize;  // bytes per sample
    int64_t xSampling;
    int64_t ySampling;
    bool isColorChannel;
};

}  // namespace codec
