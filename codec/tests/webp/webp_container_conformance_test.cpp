// WebP files made by the webp tools: stills with metadata and animations, frame by frame
// against dwebp's decode of each frame, canvases by the composition rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "exif/ifd_directory.h"
#include "formats/webp_decoder.h"
#include "image/icc_profile.h"
#include "webp/webp_test_util.h"

namespace codec {
namespace {

using test::PnmImage;

// Makes WebP files with cwebp, webpmux, img2webp and gif2webp, or takes an installed wallpaper,
// and holds WebPDecoder's result against dwebp's. The WebPTools fixture checks that the tools
// exist, owns the scratch directory and writes the framePixels patterns as PAM input. Stills go
// straight to expectFrameEqual. Animations go through checkAnimation, which reads the geometry
// with frameHeaders, extracts each frame with webpmux and follows the canvas from frame to frame.
// Lossless files must match exactly, while lossy ones may differ by this tolerance in a colour
// channel but not in alpha.
constexpr int lossyTolerance = 2;

// Frame k of an animation: a pattern shifted per frame, with transparent and opaque areas.
std::vector<uint8_t> framePixels(int w, int h, int k, bool transparentHoles) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            // The 12 x 9 box moves by 3 and 2 pixels per frame, so frame 2 has it at x 6 to 17 and
            // y 4 to 12. Outside it the pixels do not depend on k, which lets the tools store
            // small changed rectangles.
            const bool box = x >= 3 * k && x < 3 * k + 12 && y >= 2 * k && y < 2 * k + 9;
            p[0] = static_cast<uint8_t>(box ? 200 : x * 9);
            p[1] = static_cast<uint8_t>(box ? 40 * k : y * 11);
            p[2] = static_cast<uint8_t>(box ? 30 : 100);
            // Alpha is either 0 or 255, so these patterns hold no partial blends, which
            // checkAnimation would pass over. The holes keep their colours.
            p[3] = transparentHoles && (x + y) % 7 == 0 ? 0 : 255;
        }
    }
    return px;
}

// Lossy frames come within `tolerance` of dwebp's colours (its colour conversion rounds on its
// own); alpha is exact.
void expectFrameEqual(const Image& image, const PnmImage& ref, const std::string& what,
                      int tolerance = 0) {
    ASSERT_EQ(image.width(), ref.width) << what;
    ASSERT_EQ(image.height(), ref.height) << what;
    const auto bytes = image.toUint8List();
    for (int y = 0; y < ref.height; ++y) {
        for (int i = 0; i < ref.width * 4; ++i) {
            const int ours = bytes[static_cast<size_t>(y) * image.rowStride() + i];
            const int theirs = ref.pixels[(static_cast<size_t>(y) * ref.width * 4) + i];
            // The fourth byte of a pixel is alpha and gets no tolerance, even in lossy files.
            ASSERT_LE(std::abs(ours - theirs), i % 4 == 3 ? 0 : tolerance)
                << what << " at " << i / 4 << "," << y << " channel " << i % 4;
        }
    }
}

// Position and size in canvas pixels. frameHeaders fills this by position, so the order of the
// fields must stay in step with its list.
struct FrameHeader {
    int x, y, w, h;
    bool dispose, blend;
};

// The ANMF headers in file order.
std::vector<FrameHeader> frameHeaders(const std::vector<uint8_t>& file) {
    std::vector<FrameHeader> out;
    for (const auto& c : test::riffChunks(file)) {
        if (c.tag != "ANMF") continue;
        const uint8_t* p = file.data() + c.offset;
        const auto u24 = [&](int i) { return p[i] | p[i + 1] << 8 | p[i + 2] << 16; };
        // Offsets are stored halved and sizes less one: a frame 14 wide at x 6 has 3 and 13 in the
        // file. In byte 15, bit 0 asks for disposal, and bit 1 means do not blend, hence the test
        // for zero.
        out.push_back(
            {u24(0) * 2, u24(3) * 2, u24(6) + 1, u24(9) + 1, (p[15] & 1) != 0, (p[15] & 2) == 0});
    }
    return out;
}

// Every frame equals dwebp's decode of that frame; every canvas follows from the previous one:
// outside the frame (after disposal) it is unchanged, inside it shows the frame's opaque pixels
// and, when blending, keeps the canvas under transparent ones.
void checkAnimation(const std::string& path, test::ScratchDir& dir, int tolerance = 0) {
    const auto file = test::readFile(path);
    const auto headers = frameHeaders(file);
    ASSERT_FALSE(headers.empty()) << path;
    WebPDecoder decoder;
    // decode has to come before the decodeFrame calls below, which take just an index and work on
    // the file given here.
    const auto animation = decoder.decode(file);
    ASSERT_TRUE(animation.has_value()) << path;
    ASSERT_EQ(animation->numFrames(), static_cast<int>(headers.size())) << path;
    // The canvas starts as transparent black, whatever background colour the file names.
    std::vector<uint8_t> previous(animation->toUint8List().size(), 0);
    const size_t stride = animation->rowStride();
    for (size_t i = 0; i < headers.size(); ++i) {
        const std::string what = path + " frame " + std::to_string(i);
        const std::string one = dir.file("frame.webp");
        // webpmux counts frames from 1, the loop from 0. The extracted file holds the frame alone,
        // so its decode has the size of the frame and not of the canvas.
        ASSERT_TRUE(test::runQuietly("webpmux -get frame " + std::to_string(i + 1) + " " + path +
                                     " -o " + one))
            << what;
        const auto ref = test::dwebpDecode(one);
        ASSERT_TRUE(ref.has_value()) << what;
        const auto frame = decoder.decodeFrame(static_cast<int>(i));
        ASSERT_TRUE(frame.has_value()) << what;
        expectFrameEqual(*frame, *ref, what, tolerance);

        const FrameHeader& f = headers[i];
        // Disposal belongs to the step between two frames: the rectangle of the frame before is
        // cleared to transparent black just before this one is drawn. The canvas compared in the
        // last round still showed it.
        if (i > 0 && headers[i - 1].dispose) {
            const FrameHeader& p = headers[i - 1];
            for (int y = p.y; y < p.y + p.h; ++y) {
                for (int x = p.x; x < p.x + p.w; ++x) {
                    std::fill_n(previous.begin() + static_cast<long>(y * stride + x * 4), 4, 0);
                }
            }
        }
        const auto canvas = animation->frame(static_cast<int>(i)).toUint8List();
        for (int y = 0; y < animation->height(); ++y) {
            for (int x = 0; x < animation->width(); ++x) {
                const size_t c = y * stride + x * 4;
                const bool inside = x >= f.x && x < f.x + f.w && y >= f.y && y < f.y + f.h;
                // The expected pixel is the old canvas unless the frame replaces it. A blended
                // pixel with alpha 0 keeps this default, as do the pixels outside the frame.
                const uint8_t* want = &previous[c];
                if (inside) {
                    const uint8_t* s = &ref->pixels[((y - f.y) * f.w + (x - f.x)) * 4];
                    // Without blending the frame's pixel replaces the canvas even when
                    // transparent. With blending, alpha 255 does the same and alpha 1 to 254 mixes
                    // the two.
                    if (!f.blend || s[3] == 255) {
                        want = s;
                    } else if (s[3] != 0) {
                        continue;  // a partial blend: not checked here
                    }
                }
                for (int k = 0; k < 4; ++k) {
                    // The pointer tells where the expected value came from. Pixels kept from the
                    // canvas must be unchanged to the bit, even in lossy files, since they are
                    // compared with the decoder's own earlier output; only colours taken from
                    // dwebp's frame get the tolerance.
                    const int tol = want == &previous[c] || k == 3 ? 0 : tolerance;
                    ASSERT_LE(std::abs(canvas[c + k] - want[k]), tol)
                        << what << " canvas at " << x << "," << y;
                }
            }
        }
        // Carrying on from the decoder's canvas, not from the expected one, keeps lossy
        // differences from adding up and lets pixels skipped as partial blends serve as the base
        // of the next frame.
        previous.assign(canvas.begin(), canvas.end());
    }
}

class WebPTools : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // these tools. Those that need gif2webp or convert check for them on their own.
        if (!test::webpToolsPresent() || !test::haveTool("webpmux") ||
            !test::haveTool("img2webp")) {
            FAIL() << "the webp tools are not installed (webp package)";
        }
    }
    // Lossless frames of w x h as WebP files.
    std::vector<std::string> makeFrames(int n, int w, int h, bool holes) {
        std::vector<std::string> paths;
        for (int k = 0; k < n; ++k) {
            // The paths handed back are PAM files, and the tests encode them as they need. The
            // names depend on k alone, so a second call in one test would overwrite the first set.
            const std::string pam = dir.file("f" + std::to_string(k) + ".pam");
            test::writeFile(pam, test::pnmFile(w, h, 4, framePixels(w, h, k, holes)));
            paths.push_back(pam);
        }
        return paths;
    }
    test::ScratchDir dir{"webp_test"};
};

TEST_F(WebPTools, StillWithIccAndExif) {
    const std::string pam = makeFrames(1, 23, 17, true)[0];
    const std::string plain = dir.file("plain.webp");
    ASSERT_TRUE(test::runQuietly("cwebp -quiet -lossless -exact " + pam + " -o " + plain));
    const std::vector<uint8_t> icc = {0, 0, 0, 24, 'a', 'c', 's', 'p', 1,  2,  3,  4,
                                      5, 6, 7, 8,  9,   10,  11,  12,  13, 14, 15, 16};
    // Little-endian TIFF structure with one entry: orientation 6.
    const std::vector<uint8_t> exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                                       0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
    test::writeFile(dir.file("p.icc"), icc);
    // The profile is added first, and each EXIF variant then goes from this file into another, so
    // the second round does not start with the EXIF of the first.
    const std::string withIcc = dir.file("icc.webp");
    ASSERT_TRUE(
        test::runQuietly("webpmux -set icc " + dir.file("p.icc") + " " + plain + " -o " + withIcc));
    // Some writers keep the "Exif\0\0" of a JPEG APP1 segment in front of the TIFF data.
    std::vector<uint8_t> prefixed = exif;
    const uint8_t marker[] = {'E', 'x', 'i', 'f', 0, 0};
    prefixed.insert(prefixed.begin(), std::begin(marker), std::end(marker));
    // Pointers let the trace below tell the variants apart by address. The cast gives both list
    // items one type, as exif is const and prefixed is not.
    for (const std::vector<uint8_t>* payload :
         {&exif, static_cast<const std::vector<uint8_t>*>(&prefixed)}) {
        SCOPED_TRACE(payload == &exif ? "plain EXIF" : "EXIF after Exif\\0\\0");
        test::writeFile(dir.file("e.exif"), *payload);
        const std::string both = dir.file("both.webp");
        ASSERT_TRUE(test::runQuietly("webpmux -set exif " + dir.file("e.exif") + " " + withIcc +
                                     " -o " + both));
        const auto ref = test::dwebpDecode(both);
        ASSERT_TRUE(ref.has_value());
        WebPDecoder decoder;
        const auto image = decoder.decode(test::readFile(both));
        ASSERT_TRUE(image.has_value());
        expectFrameEqual(*image, *ref, "still");
        ASSERT_NE(image->iccp(), nullptr);
        EXPECT_EQ(image->iccp()->name(), "ICC_PROFILE");
        EXPECT_EQ(image->iccp()->data(), icc);
        ASSERT_TRUE(image->hasExif());
        Image copy = *image;
        // 274 is 0x0112, the orientation tag of the entry above. Both variants must give 6, so the
        // prefix has to be skipped before the TIFF data is read.
        ASSERT_NE(copy.exif()["ifd0"][274], nullptr);
        EXPECT_EQ(copy.exif()["ifd0"][274]->toInt(), 6);
    }
}

TEST_F(WebPTools, Img2webpLosslessAnimation) {
    const auto frames = makeFrames(4, 40, 30, true);
    const std::string out = dir.file("anim.webp");
    std::string cmd = "img2webp -loop 2 -lossless";
    // img2webp applies a frame option to the files after it, so the duration stands in front of
    // each file.
    for (const auto& f : frames) cmd += " -d 70 " + f;
    ASSERT_TRUE(test::runQuietly(cmd + " -o " + out));
    checkAnimation(out, dir);
}

TEST_F(WebPTools, WebpmuxFramesWithOffsetsAndFlags) {
    const auto frames = makeFrames(3, 14, 10, true);
    std::vector<std::string> webps;
    for (size_t k = 0; k < frames.size(); ++k) {
        webps.push_back(dir.file("m" + std::to_string(k) + ".webp"));
        ASSERT_TRUE(
            test::runQuietly("cwebp -quiet -lossless -exact " + frames[k] + " -o " + webps[k]));
    }
    const std::string out = dir.file("mux.webp");
    // Each frame has duration, x, y, disposal and blending. The second is cleared after display,
    // which checks the disposal step when the third is drawn. Offsets are even because the file
    // stores them halved. The third frame reaches furthest, so the canvas is 10 + 14 = 24 wide,
    // though each frame is 14.
    ASSERT_TRUE(test::runQuietly("webpmux -frame " + webps[0] + " +100+0+0+0-b -frame " + webps[1] +
                                 " +100+6+4+1+b -frame " + webps[2] +
                                 " +100+10+8+0+b -loop 0 -bgcolor 255,0,0,255 -o " + out));
    checkAnimation(out, dir);
    WebPDecoder decoder;
    const auto image = decoder.decode(test::readFile(out));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 24);  // the canvas
    EXPECT_EQ(image->frame(1).frameDuration(), 100);
}

TEST_F(WebPTools, Gif2webpSubRectangles) {
    if (!test::haveTool("gif2webp") || !test::haveTool("convert")) {
        FAIL() << "gif2webp or ImageMagick missing";
    }
    // The frames are opaque; transparent pixels come from OptimizeTransparency, which blanks what
    // did not change. GIF can restore the previous canvas, a disposal WebP lacks, so gif2webp has
    // to express it through rectangles and flags.
    const auto frames = makeFrames(4, 32, 24, false);
    const std::string gif = dir.file("a.gif");
    std::string cmd = "convert -delay 10 -dispose previous";
    for (const auto& f : frames) cmd += " " + f;
    ASSERT_TRUE(test::runQuietly(cmd + " -layers OptimizeTransparency " + gif));
    const std::string out = dir.file("gif.webp");
    ASSERT_TRUE(test::runQuietly("gif2webp -quiet " + gif + " -o " + out));
    checkAnimation(out, dir);
}

TEST_F(WebPTools, LossyStillsWithAlpha) {
    const std::string pam = makeFrames(1, 45, 31, true)[0];
    // The sets cover compressed, raw and filtered alpha chunks beside the lossy colours.
    for (const char* args : {"-q 70", "-q 90 -alpha_method 0", "-q 50 -alpha_filter best"}) {
        const std::string out = dir.file("lossy.webp");
        ASSERT_TRUE(
            test::runQuietly(std::string("cwebp -quiet ") + args + " " + pam + " -o " + out));
        const auto ref = test::dwebpDecode(out);
        ASSERT_TRUE(ref.has_value()) << args;
        WebPDecoder decoder;
        const auto image = decoder.decode(test::readFile(out));
        ASSERT_TRUE(image.has_value()) << args;
        expectFrameEqual(*image, *ref, args, lossyTolerance);
    }
}

// Stray bytes after the RIFF data, as some writers leave them: dwebp decodes such files, and
// so does the decoder.
TEST_F(WebPTools, StrayBytesAfterTheData) {
    const std::string pam = makeFrames(1, 21, 13, true)[0];
    const std::string plain = dir.file("plain.webp");
    ASSERT_TRUE(test::runQuietly("cwebp -quiet -q 80 " + pam + " -o " + plain));
    // A chunk header takes 8 bytes, so none of these tails can hold a whole one. The RIFF size is
    // left as it was, and the tail lies beyond it.
    for (size_t stray : {1, 3, 7}) {
        SCOPED_TRACE(stray);
        std::vector<uint8_t> bytes = test::readFile(plain);
        bytes.insert(bytes.end(), stray, 0x5A);
        const std::string out = dir.file("stray.webp");
        test::writeFile(out, bytes);
        const auto ref = test::dwebpDecode(out);
        ASSERT_TRUE(ref.has_value());
        WebPDecoder decoder;
        const auto image = decoder.decode(bytes);
        ASSERT_TRUE(image.has_value());
        expectFrameEqual(*image, *ref, "stray bytes", lossyTolerance);
    }
}

TEST_F(WebPTools, MixedAnimations) {
    const auto frames = makeFrames(4, 40, 30, false);
    const std::string out = dir.file("mixed.webp");
    // With -mixed the tool may choose lossy or lossless for each frame, so the check needs the
    // lossy tolerance.
    std::string cmd = "img2webp -loop 0 -mixed";
    for (const auto& f : frames) cmd += " -d 60 " + f;
    ASSERT_TRUE(test::runQuietly(cmd + " -o " + out));
    checkAnimation(out, dir, lossyTolerance);
    // This comes after the first animation, so the img2webp part is checked even where ImageMagick
    // is missing.
    if (!test::haveTool("convert")) FAIL() << "ImageMagick missing";
    const std::string gif = dir.file("b.gif");
    std::string make = "convert -delay 10 -dispose background";
    for (const auto& f : frames) make += " " + f;
    ASSERT_TRUE(test::runQuietly(make + " -layers OptimizeTransparency " + gif));
    const std::string lossy = dir.file("gifmixed.webp");
    ASSERT_TRUE(test::runQuietly("gif2webp -quiet -mixed " + gif + " -o " + lossy));
    checkAnimation(lossy, dir, lossyTolerance);
}

TEST_F(WebPTools, WallpapersDecodeAsDwebp) {
    // A missing wallpaper is passed over, but the test fails if none was found, so it cannot pass
    // without comparing an image.
    int seen = 0;
    for (const char* name : {"pixels-l.webp"}) {
        const std::string path = std::string("/usr/share/backgrounds/gnome/") + name;
        if (!std::filesystem::exists(path)) continue;
        ++seen;
        ASSERT_TRUE(test::runQuietly("cp " + path + " " + dir.file(name)));
        const auto expected = test::dwebpDecode(dir.file(name));
        ASSERT_TRUE(expected.has_value()) << name;
        WebPDecoder decoder;
        const auto image = decoder.decode(test::readFile(path));
        ASSERT_TRUE(image.has_value()) << name;
        expectFrameEqual(*image, *expected, name, lossyTolerance);
    }
    if (seen == 0) FAIL() << "no gnome-backgrounds wallpapers";
}

}  // namespace
}  // namespace codec
