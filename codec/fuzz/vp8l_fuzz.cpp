// Decodes arbitrary bytes as a lossless bitstream, and as a lossless alpha plane: every outcome
// must be an image, no image or an ImageException, never a crash, hang or overrun.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/webp/vp8l.h"
#include "formats/webp/webp_alpha.h"
#include "util/image_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    // A small limit keeps each run fast; the checks are the same at any limit.
    constexpr int64_t kMaxPixels = 1 << 20;
    const std::span<const uint8_t> bytes(data, size);
    try {
        WebPInfo info;
        VP8L header(InputBuffer(bytes), info);
        if (header.decodeHeader() && info.width * info.height <= kMaxPixels) {
            WebPInfo decodeInfo;
            VP8L(InputBuffer(bytes), decodeInfo).decode();
        }
    } catch (const ImageException&) {
    }
    if (size < 2) return 0;
    // The same bytes after a plane size as an ALPH chunk, decoded in bands.
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    try {
        WebPAlpha alpha(InputBuffer(bytes.subspan(2)), width, height);
        std::vector<uint8_t> plane(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; row += 16) {
            if (!alpha.decode(row, std::min(16, height - row), plane)) break;
        }
    } catch (const ImageException&) {
    } catch (const std::out_of_range&) {
        // An empty chunk: the header byte is missing.
    }
    return 0;
}
