// The decoders that skip the zero-fill of their image storage (JPEG, PNG, WebP) on files made
// by the reference tools in many variants, and on truncated and damaged copies of each. Every
// decode either throws ImageException, gives no image, or gives an image whose every byte
// (pixels of every frame and the palette) is handed to write(2).
//
// Natively this shows that no damaged file crashes. Under valgrind's memcheck (the
// codec_tests_memcheck test) it shows that no byte of an image is left as the memory held it:
// memcheck reports any undefined byte passed to write(2), and any branch on one, with the
// allocation it came from. Fails when a tool is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/jpeg_decoder.h"
#include "formats/png_decoder.h"
#include "formats/webp_decoder.h"
#include "png/png_test_util.h"
#include "support/reference_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using test::haveTool;
using test::readFile;

// Every byte of the image handed to write(2), so that memcheck sees each one.
void writeOut(const Image& image) {
    static const int sink = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(sink, 0);
    auto put = [](std::span<const uint8_t> bytes) {
        if (bytes.empty()) return;
        EXPECT_EQ(::write(sink, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    };
    for (int i = 0; i < image.numFrames(); ++i) {
        const Image& frame = image.frame(i);
        put(frame.buffer());
        if (const Palette* palette = frame.palette()) put(palette->toUint8List());
    }
}

// The file, and copies cut short and damaged at a few places past their headers.
std::vector<Bytes> damagedCopies(const Bytes& file) {
    std::vector<Bytes> copies{file};
    const size_t n = file.size();
    for (size_t cut : {n / 4, n / 2, n * 3 / 4, n * 7 / 8, n - 2, n - 1}) {
        if (cut > 0 && cut < n) copies.emplace_back(file.begin(), file.begin() + cut);
    }
    for (size_t at : {n / 3, n / 2, n * 2 / 3, n * 5 / 6}) {
        Bytes copy = file;
        for (size_t i = at; i < n && i < at + 3; ++i) copy[i] ^= static_cast<uint8_t>(0x5A + i);
        copies.push_back(std::move(copy));
    }
    return copies;
}

// The pixel limit of the decodes: a damaged size field may claim a huge image, whose storage
// memcheck would take minutes to track; the checks are the same at any limit.
constexpr int64_t kMaxPixels = 1 << 18;

// Decodes through both entries a caller uses: the whole file, and the header step with the
// frames one by one.
template <typename DecoderType>
void decodeAll(const Bytes& bytes, const std::string& name) {
    SCOPED_TRACE(name);
    try {
        if (const auto image = DecoderType(kMaxPixels).decode(bytes)) writeOut(*image);
    } catch (const ImageException&) {
    }
    try {
        DecoderType decoder(kMaxPixels);
        if (decoder.startDecode(bytes)) {
            for (int f = 0; f < 4; ++f) {
                const auto image = decoder.decodeFrame(f);
                if (!image) break;
                writeOut(*image);
            }
        }
    } catch (const ImageException&) {
    }
}

template <typename DecoderType>
void decodeCopies(const fs::path& file) {
    const Bytes bytes = readFile(file);
    ASSERT_FALSE(bytes.empty()) << file;
    const std::vector<Bytes> copies = damagedCopies(bytes);
    for (size_t i = 0; i < copies.size(); ++i) {
        decodeAll<DecoderType>(copies[i], file.filename().string() + " copy " + std::to_string(i));
    }
}

// A picture with gradients, edges and noise, so that every coefficient band has content.
Bytes picture(int width, int height, int depth) {
    Bytes pixels(static_cast<size_t>(width) * height * depth);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = static_cast<int>(seed >> 27);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * depth];
            p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            if (depth > 1) p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            if (depth > 2) p[2] = static_cast<uint8_t>(((x / 5 + y / 3) & 1) * 200 + noise);
            if (depth > 3) p[3] = static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
        }
    }
    return pixels;
}

class DecodedBytes : public ::testing::Test {
  protected:
    fs::path source(int width, int height, int depth) {
        const fs::path p = dir_.file("src_" + std::to_string(width) + "x" + std::to_string(height) +
                                     "_" + std::to_string(depth) + (depth == 4 ? ".pam" : ".ppm"));
        test::writeFile(p, test::pnmFile(width, height, depth, picture(width, height, depth)));
        return p;
    }
    void run(const std::string& command) { ASSERT_TRUE(test::runQuietly(command)) << command; }

    test::ScratchDir dir_{"decoded_bytes"};
};

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{1, 1}, {7, 9}, {17, 33}, {75, 35}};

TEST_F(DecodedBytes, JpegVariants) {
    for (const char* tool : {"cjpeg", "convert", "exiftool"}) {
        ASSERT_TRUE(haveTool(tool)) << tool << " is not installed";
    }
    const struct {
        const char* name;
        const char* options;
    } variants[] = {
        {"s444", "-sample 1x1"},
        {"s422", "-sample 2x1"},
        {"s440", "-sample 1x2"},
        {"s420", "-sample 2x2"},
        {"s411", "-sample 4x1"},
        {"s421", "-sample 4x2"},
        {"grey", "-grayscale"},
        {"rgb", "-rgb"},
        {"progressive", "-progressive -sample 2x2"},
        {"progressive444", "-progressive -sample 1x1"},
        {"greyProgressive", "-grayscale -progressive -restart 2B"},
        {"restartRows", "-restart 1 -sample 2x2"},
        {"restartBlocks", "-restart 3B -sample 2x1"},
        {"progressiveRestart", "-progressive -restart 5B"},
        {"optimize", "-optimize -quality 100"},
    };
    std::vector<fs::path> files;
    for (const Size& s : kSizes) {
        const fs::path src = source(s.width, s.height, 3);
        for (const auto& v : variants) {
            const fs::path f = dir_.file(std::string(v.name) + "_" + src.stem().string() + ".jpg");
            run("cjpeg " + std::string(v.options) + " '" + src.string() + "' > '" + f.string() +
                "'");
            files.push_back(f);
        }
    }
    // Sequential scans that each hold some of the components (no streaming).
    const fs::path script = dir_.file("scans.txt");
    std::ofstream(script) << "1 2;0;\n";
    const fs::path scans = dir_.file("scans.jpg");
    run("cjpeg -sample 2x2 -scans '" + script.string() + "' '" + source(75, 35, 3).string() +
        "' > '" + scans.string() + "'");
    files.push_back(scans);
    // ImageMagick writes CMYK as YCCK (Adobe transform 2).
    const fs::path ycck = dir_.file("ycck.jpg");
    run("convert '" + source(17, 33, 3).string() + "' -colorspace CMYK '" + ycck.string() + "'");
    files.push_back(ycck);
    // Turned output goes through the strided row writer, baseline and progressive; one
    // exiftool run writes all the files.
    const std::string args = dir_.file("exiftool.args");
    std::ofstream list(args);
    for (const char* base : {"s420_src_17x33_3.jpg", "progressive_src_75x35_3.jpg"}) {
        for (int o = 2; o <= 8; ++o) {
            const fs::path f = dir_.file("o" + std::to_string(o) + "_" + base);
            fs::copy_file(dir_.file(base), f);
            list << "-q\n-overwrite_original\n-n\n-Orientation=" << o << "\n"
                 << f.string() << "\n-execute\n";
            files.push_back(f);
        }
    }
    list.close();
    run("exiftool -@ '" + args + "'");
    for (const fs::path& f : files) decodeCopies<JpegDecoder>(f);
}

TEST_F(DecodedBytes, PngSuiteAndAnimation) {
    std::vector<fs::path> files = testing::pngSuiteFiles();
    ASSERT_FALSE(files.empty());
    for (const char* tool : {"apngasm", "convert"}) {
        ASSERT_TRUE(haveTool(tool)) << tool << " is not installed";
    }
    // Frames with and without alpha, kept whole (-kc) and cropped to what changed.
    const std::string f1 = dir_.file("f1.png"), f2 = dir_.file("f2.png"), f3 = dir_.file("f3.png");
    run("convert '" + source(33, 17, 4).string() + "' '" + f1 + "'");
    run("convert '" + source(33, 17, 3).string() + "' '" + f2 + "'");
    run("convert '" + source(33, 17, 4).string() + "' -region 9x5+3+2 -negate '" + f3 + "'");
    for (const char* options : {" -kc", ""}) {
        const std::string anim = dir_.file(std::string("anim") + options + ".png");
        run("apngasm '" + anim + "' '" + f1 + "' '" + f2 + "' '" + f3 + "'" + options);
        files.push_back(anim);
    }
    for (const fs::path& f : files) decodeCopies<PngDecoder>(f);
}

TEST_F(DecodedBytes, WebpVariants) {
    for (const char* tool : {"cwebp", "img2webp"}) {
        ASSERT_TRUE(haveTool(tool)) << tool << " is not installed";
    }
    const struct {
        const char* name;
        const char* options;
        int depth;
    } variants[] = {
        {"lossy", "-q 60", 3},
        {"lossySharp", "-q 90 -sharp_yuv -sns 0 -f 0", 3},
        {"lossySegments", "-q 30 -segments 4 -f 60 -sharpness 3", 3},
        {"lossyAlpha", "-q 60 -alpha_q 100", 4},
        {"lossyAlphaLossy", "-q 60 -alpha_q 40 -alpha_filter best", 4},
        {"lossyAlphaExact", "-q 60 -exact -alpha_method 0", 4},
        {"lossless", "-lossless", 3},
        {"losslessAlpha", "-lossless -exact -z 9", 4},
        {"nearLossless", "-near_lossless 40", 4},
    };
    std::vector<fs::path> files;
    for (const Size& s : kSizes) {
        for (const auto& v : variants) {
            const fs::path src = source(s.width, s.height, v.depth);
            const fs::path f = dir_.file(std::string(v.name) + "_" + src.stem().string() + ".webp");
            run("cwebp -quiet " + std::string(v.options) + " '" + src.string() + "' -o '" +
                f.string() + "'");
            files.push_back(f);
        }
    }
    // Lossy and lossless frames of one animation, blended and not.
    const fs::path anim = dir_.file("anim.webp");
    run("img2webp -q 50 -lossy '" + dir_.file("lossy_src_17x33_3.webp") + "' " + "-lossless '" +
        dir_.file("losslessAlpha_src_17x33_4.webp") + "' -lossy '" +
        dir_.file("lossyAlpha_src_17x33_4.webp") + "' -o '" + anim.string() + "'");
    files.push_back(anim);
    for (const fs::path& f : files) decodeCopies<WebPDecoder>(f);
}

}  // namespace
}  // namespace codec
