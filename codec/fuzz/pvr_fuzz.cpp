// Decodes arbitrary bytes as PVR (version 2, version 3 or a raw PVRTC texture): every outcome
// must be an image, no image or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/pvr_decoder.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    // A small limit keeps each run fast; the checks are the same at any limit.
    constexpr int64_t kMaxPixels = 1 << 20;
    try {
        PvrDecoder decoder(kMaxPixels);
        decoder.decode(std::span<const uint8_t>(data, size));
    } catch (const ImageException&) {
    }
    return 0;
}
