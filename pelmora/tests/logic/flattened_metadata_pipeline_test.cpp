// Images flattened onto white keep the EXIF data and ICC profile of the file they came from, as an
// opaque image does: the colours keep their colour space, the camera data stays, and an
// orientation tag turns the picture as it would turn the opaque one. EXIF data too large for the
// JPEG is left out, and its orientation is then applied to the pixels.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "exif/exif_data.h"
#include "jpeg/jpeg_encoder_test_util.h"
#include "pipeline_folder_test.h"
#include "util/output_buffer.h"

namespace pelmora {
namespace {

using codec::test::readFile;
using codec::test::runQuietly;
using codec::test::writeFile;

class FlattenedMetadataPipeline : public PipelineFolderTest {
  protected:
    void SetUp() override {
        prepare("flattened-metadata", {kConvert, "cwebp", "webpmux", "tiffset", "exiftool"});
    }
};

constexpr const char* kMake = "Pelmora-Cam";
constexpr const char* kDateTime = "2024:05:06 07:08:09";

// An EXIF block (TIFF structure) with the camera's make and the date.
std::vector<uint8_t> cameraExif() {
    codec::ExifData exif;
    exif["ifd0"].set(271, codec::IfdValueAscii(kMake));
    exif["ifd0"].set(306, codec::IfdValueAscii(kDateTime));
    codec::OutputBuffer out(true);
    exif.write(out);
    return out.takeBytes();
}

std::string tagText(const codec::Image& image, int tag) {
    const codec::IfdDirectory* ifd0 = image.hasExif() ? image.exif().find("ifd0") : nullptr;
    const codec::IfdValue* value = ifd0 ? (*ifd0)[tag] : nullptr;
    return value ? value->toString() : "";
}

TEST_F(FlattenedMetadataPipeline, FlattenedOutputsKeepExifAndIcc) {
    const std::vector<uint8_t> icc = codec::test::iccProfile(600);
    writeFile(path("p.icc"), icc);
    std::vector<uint8_t> cmykProfile = icc;
    std::copy_n("CMYK", 4, cmykProfile.begin() + 16);
    writeFile(path("cmyk.icc"), cmykProfile);
    writeFile(path("e.exif"), cameraExif());
    // Red on the left half, transparent on the right; and an opaque red picture.
    const std::string half = path("half.png");
    ASSERT_TRUE(runQuietly(std::string(kConvert) +
                           " -size 120x80 xc:none -fill red -draw 'rectangle 0,0 59,79' " + half));
    ASSERT_TRUE(runQuietly(std::string(kConvert) + " -size 120x80 xc:red " + path("red.png")));
    const auto webpWithMetadata = [&](const std::string& png, const std::string& webp) {
        return "cwebp -quiet -q 90 " + png + " -o " + path("plain.webp") + " && webpmux -set icc " +
               path("p.icc") + " " + path("plain.webp") + " -o " + path("icc.webp") +
               " && webpmux -set exif " + path("e.exif") + " " + path("icc.webp") + " -o " +
               path(webp);
    };
    // The transparent half flattened by ImageMagick is the picture without alpha.
    const auto tiffOnItsSide = [&](const std::string& options, const std::string& tiff) {
        return std::string(kConvert) + " " + half + " " + options + " -compress none " +
               path(tiff) + " && tiffset -s 274 6 " + path(tiff);
    };
    const struct {
        const char* name;
        std::string make;  // makes `file`
        const char* file;
        bool icc;
        bool exif;
        int width, height;                 // of the output, upright
        const char* opaqueTwin = nullptr;  // an opaque file whose output is the same file
    } cases[] = {
        {"PNG with alpha and ICC",
         std::string(kConvert) + " " + half + " -profile " + path("p.icc") + " " + path("a.png"),
         "a.png", true, false, 120, 80},
        {"lossy WebP with alpha, ICC and EXIF", webpWithMetadata(half, "alpha.webp"), "alpha.webp",
         true, true, 120, 80},
        {"opaque lossy WebP with ICC and EXIF", webpWithMetadata(path("red.png"), "opaque.webp"),
         "opaque.webp", true, true, 120, 80},
        {"RGBA TIFF with orientation 6",
         tiffOnItsSide("", "rgba.tif") + " && " +
             tiffOnItsSide("-background white -flatten", "rgb.tif"),
         "rgba.tif", false, false, 80, 120, "rgb.tif"},
        // Profiles travel where colour-managed programs read them, and only onto pixels of
        // their colours.
        {"RGB TIFF with ICC",
         std::string(kConvert) + " " + path("red.png") + " -type TrueColor -profile " +
             path("p.icc") + " " + path("icc.tif"),
         "icc.tif", true, false, 120, 80},
        {"CMYK JPEG with a CMYK profile",
         std::string(kConvert) + " " + path("red.png") + " -colorspace CMYK -profile " +
             path("cmyk.icc") + " " + path("cmyk.jpg"),
         "cmyk.jpg", false, false, 120, 80},
        {"lossy WebP with alpha, orientation 6 and EXIF too large for the JPEG",
         "cwebp -quiet -q 90 " + half + " -o " + path("long.webp") +
             " && exiftool -q -overwrite_original -Orientation#=6 -UserComment=" +
             std::string(70000, 'c') + " " + path("long.webp"),
         "long.webp", false, false, 80, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runQuietly(c.make));
        const codec::Image jpeg = compressed(path(c.file));
        EXPECT_EQ(jpeg.width(), c.width);
        EXPECT_EQ(jpeg.height(), c.height);
        const std::vector<uint8_t> none;
        EXPECT_EQ(jpeg.iccp() ? jpeg.iccp()->data() : none, c.icc ? icc : none);
        // In the file itself, not only as the decoder reads it (which passes over CMYK ones).
        const std::vector<uint8_t> written = readFile(lastOutput_);
        const std::string_view app2Name("ICC_PROFILE", 11);
        EXPECT_EQ(std::search(written.begin(), written.end(), app2Name.begin(), app2Name.end()) !=
                      written.end(),
                  c.icc);
        EXPECT_EQ(tagText(jpeg, 271), c.exif ? kMake : "");
        EXPECT_EQ(tagText(jpeg, 306), c.exif ? kDateTime : "");
        if (c.opaqueTwin != nullptr) {
            const std::string flattened = lastOutput_;
            compressed(path(c.opaqueTwin));
            EXPECT_EQ(readFile(flattened), readFile(lastOutput_));
        }
    }
}

}  // namespace
}  // namespace pelmora
