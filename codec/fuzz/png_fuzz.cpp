// Decodes arbitrary bytes as PNG, animated PNG included: every outcome must be an image, no
// image or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/png_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    try {
        PngDecoder decoder;
        limitForFuzzing(decoder);
        std::optional<Image> image = decoder.decode(bytes);
        if (image && image->numFrames() > 1) {
            for (int i = 1; i < image->numFrames(); ++i) {
                // Composed canvases all have the first frame's size.
                const Image& f = image->frame(i);
                if (f.data() == nullptr) std::abort();
            }
        }
    } catch (const ImageException&) {
    }
    try {
        PngDecoder decoder;
        limitForFuzzing(decoder);
        if (decoder.startDecode(bytes)) {
            const int frames = static_cast<int>(decoder.info.frames.size());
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
