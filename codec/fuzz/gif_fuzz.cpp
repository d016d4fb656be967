// Decodes arbitrary bytes as GIF, still and animated: every outcome must be an image, no image
// or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/gif_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    try {
        GifDecoder decoder;
        limitForFuzzing(decoder);
        std::optional<Image> image = decoder.decode(bytes);
        if (image) {
            for (int i = 1; i < image->numFrames(); ++i) {
                // Canvases all have the first frame's size.
                const Image& f = image->frame(i);
                if (f.width() != image->width() || f.height() != image->height()) std::abort();
            }
        }
    } catch (const ImageException&) {
    }
    try {
        GifDecoder decoder;
        limitForFuzzing(decoder);
        if (decoder.startDecode(bytes)) {
            const int frames = static_cast<int>(decoder.info->frames.size());
            for (int i = 0; i < frames && i < 4; ++i) {
                try {
                    decoder.decodeFrame(i);
                } catch (const ImageException&) {
                }
            }
        }
    } catch (const ImageException&) {
    }
    return 0;
}
