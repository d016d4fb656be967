// Decodes arbitrary bytes as the payload of a lossy "VP8 " chunk: every outcome must be an
// image, no image or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/guard_decode.h"
#include "formats/webp/vp8.h"
#include "fuzz_limits.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    const std::span<const uint8_t> bytes(data, size);
    try {
        guardDecode([&] {
            WebPInfo info;
            VP8 vp8(InputBuffer(bytes), info, fuzzLimits());
            const std::optional<Image> image = vp8.decode();
            if (image && (image->width() != info.width || image->height() != info.height ||
                          image->numChannels() != 4)) {
                std::abort();
            }
        });
    } catch (const ImageException&) {
    }
    return 0;
}
