// Small files whose headers promise far more than their data holds fail before anything of
// the promised size is allocated (their memory and time are measured by bench/cost_files.sh).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats.h"
#include "support/cost_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

TEST(CostlyHeaders, FailBeforeTheirImageIsMade) {
    struct Case {
        const char* file;
        std::string message;
    };
    const Case cases[] = {
        {"tiff-float64-8192-one-strip.tif", "TIFF strips end before the page's last row"},
        {"tiff-uncompressed-20000x13000-100-bytes.tif",
         "TIFF strips end before the page's last row"},
        {"exr-one-tile-8192-no-data.exr",
         "EXR block of 0 bytes too small for its 1073741824 bytes of pixels"},
        {"tga-raw-16384-16-bytes.tga",
         "Invalid image data: TGA pixel data ends before the last row"},
        {"tga-rle-16384-one-packet.tga",
         "Invalid image data: TGA pixel data ends before the last row"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            (void)decodeImage(test::costFile(c.file));
            ADD_FAILURE() << "decoded";
        } catch (const ImageException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
}  // namespace codec
