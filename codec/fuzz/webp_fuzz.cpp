// Decodes arbitrary bytes as a WebP file, still or animated: every outcome must be an image, no
// image or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/webp_decoder.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    // A small limit keeps each run fast; the checks are the same at any limit.
    constexpr int64_t kMaxPixels = 1 << 20;
    try {
        WebPDecoder decoder(kMaxPixels);
        const std::optional<Image> image = decoder.decode(bytes);
        if (image) {
            // Every canvas has the size of the first.
            for (int i = 1; i < image->numFrames(); ++i) {
                if (image->frame(i).width() != image->width()) std::abort();
            }
        }
    } catch (const ImageException&) {
    }
    try {
        WebPDecoder decoder(kMaxPixels);
        if (decoder.startDecode(bytes)) {
            const int frames = static_cast<int>(decoder.info()->frames.size());
            for (int i = 0; i < frames + 1 && i < 4; ++i) {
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
