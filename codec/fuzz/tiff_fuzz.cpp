// Decodes arbitrary bytes as TIFF, every page: each outcome must be an image, no image or an
// ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/tiff_decoder.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    TiffDecoder decoder;
    limitForFuzzing(decoder);
    try {
        const std::optional<Image> image = decoder.decode(bytes);
        if (image) {
            for (int i = 0; i < image->numFrames(); ++i) {
                if (image->frame(i).data() == nullptr) std::abort();
            }
        }
    } catch (const ImageException&) {
    }
    return 0;
}
