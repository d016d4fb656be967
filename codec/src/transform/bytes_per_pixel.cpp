/*
 * Decides from bit depth and row stride whether pixels can move as raw bytes.
 */
#include "transform/bytes_per_pixel.h"

#include "image/image.h"

namespace codec {

int bytesPerPixel(const Image& image) {
    const ImageData* data = image.data();
    if (data == nullptr) return 0;
    const int bits = data->bitsPerChannel() * data->numChannels();
    if (bits % 8 != 0) return 0;
    const int bpp = bits / 8;
    // Three 3-byte pixels need a stride of 9; 12 gives 0.
    if (data->rowStride() != static_cast<size_t>(bpp) * static_cast<size_t>(data->width())) {
        return 0;
    }
    return bpp;
}

}  // namespace codec
