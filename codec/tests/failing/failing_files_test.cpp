// Files that once made the decoders fail or cost far more than their size, replayed with the
// outcome each must keep. The tests' support builds each file's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "support/cost_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

// "image W x H, N frames", "no image" or the failure message.
std::string outcomeOf(const std::vector<uint8_t>& bytes) {
    try {
        const auto image = decodeImage(bytes);
        if (!image) return "no image";
        return "image " + std::to_string(image->width()) + " x " + std::to_string(image->height()) +
               ", " + std::to_string(image->numFrames()) + " frames";
    } catch (const ImageException& e) {
        return "error: " + e.message();
    }
}

// GCC says it builds with AddressSanitizer by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(FailingFiles, KeepTheirOutcomes) {
    // Each of the large ones decodes a full 2^28-pixel image: minutes under the sanitizers.
    const bool large = !kAddressSanitizer;
    const struct {
        const char* file;
        bool isLarge;
        const char* outcome;
    } cases[] = {
        {"png-header-only-16384.png", false, "no image"},
        {"jpeg-baseline-empty-scans-16384.jpg", true, "image 16384 x 16384, 1 frames"},
        {"jpeg-progressive-1000-empty-scans.jpg", true, "image 16384 x 16384, 1 frames"},
        {"apng-128-tiny-frames.png", true, "image 2048 x 1024, 128 frames"},
    };
    for (const auto& c : cases) {
        if (c.isLarge && !large) continue;
        EXPECT_EQ(outcomeOf(test::costFile(c.file)), c.outcome) << c.file;
    }
}

}  // namespace
}  // namespace codec
