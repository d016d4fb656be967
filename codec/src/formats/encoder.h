#pragma once

#include <cstdint>
#include <vector>

namespace codec {

class Image;

// An image encoder: turns an image into the bytes of a file. Encoding never changes the image.
class Encoder {
  public:
    virtual ~Encoder() = default;
    virtual std::vector<uint8_t> encode(const Image& image) = 0;
};

}  // namespace codec
