/*
 * Feeds the PNM decoder short files spelled out as strings and compares what comes back with
 * values worked out by hand. decodePnm folds the possible outcomes, an image, no image or an
 * ImageException, into one Decoded, so the case tables can state them as plain data. One table
 * holds files that decode and the other files that do not, the latter with the answer of the
 * content test as well. The last test drives startDecode directly to look at the parsed header and
 * at the state a refused file leaves behind.
 */
#include "formats/pnm_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/decoded_samples.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// Conversion to uint8_t is modulo 256, so the character \xfa becomes 250 even where char is
// signed.
Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// When image is false, failure tells the two cases apart: empty means the decoder returned no
// image, and text means it threw. The other fields then keep their defaults.
struct Decoded {
    bool image = false;
    int width = 0;
    int height = 0;
    Format format = Format::uint8;
    int channels = 0;
    std::vector<int> samples;
    std::string failure;
};

// Catches ImageException alone; another exception type leaves the helper and fails the running
// test.
Decoded decodePnm(const Bytes& file, int64_t maxPixels = Decoder::defaultMaxPixels) {
    Decoded d;
    try {
        PnmDecoder decoder(maxPixels);
        std::optional<Image> image = decoder.decode(file);
        if (!image) return d;
        d.image = true;
        d.width = image->width();
        d.height = image->height();
        d.format = image->format();
        d.channels = image->numChannels();
        d.samples = test::channelValues(*image);
    } catch (const ImageException& e) {
        d.failure = e.message();
    }
    return d;
}

TEST(PnmDecoder, DecodesHeadersAndRasters) {
    // The expected samples are in the stored format, row by row with the channels of a pixel
    // together.
    struct Case {
        const char* name;
        std::string file;
        int width, height;
        Format format;
        int channels;
        std::vector<int> samples;
    };
    // The raster line is 800 characters long. At maxval 200 each sample becomes 123 * 255 / 200 =
    // 156.8, so 157 is expected 200 times.
    const std::string longLine = [] {
        // One plain line far longer than any line buffer: 200 samples of "123".
        std::string s = "P2\n200 1\n200\n";
        for (int i = 0; i < 200; ++i) s += "123 ";
        return s + "\n";
    }();
    // Scaling rounds to nearest: 50 of 100 is 127.5 and gives 128, 1 of 7 is 36.4 and gives 36,
    // and 128 of 256 is 32767.5 and gives 32768. Samples above the maxval clamp, so 9 of 7 gives
    // 255. PBM is inverted, since a 1 in the file is black and is stored as 0; line breaks there
    // do not end a row.
    const std::vector<Case> cases = {
        {"raw ppm, header on one line",
         "P6 2 1 255\n\x01\x02\x03\xfa\xfb\xfc",
         2,
         1,
         Format::uint8,
         3,
         {1, 2, 3, 250, 251, 252}},
        {"raw ppm, header over lines with a comment",
         "P6\n# made by hand\n2 1\n255\n\x01\x02\x03\xfa\xfb\xfc",
         2,
         1,
         Format::uint8,
         3,
         {1, 2, 3, 250, 251, 252}},
        {"plain pbm, one sample per token",
         "P1\n2 2\n1 0\n0 1\n",
         2,
         2,
         Format::uint1,
         1,
         {0, 1, 1, 0}},
        {"plain pbm, digits without separators",
         "P1\n4 2\n0110\n10\n01\n",
         4,
         2,
         Format::uint1,
         1,
         {1, 0, 0, 1, 0, 1, 1, 0}},
        {"plain pbm, missing samples are white",
         "P1\n3 1\n1\n ",
         3,
         1,
         Format::uint1,
         1,
         {0, 1, 1}},
        {"plain pgm, tabs and blank lines separate",
         "P2\t3\t1\n\n15\n\n1\t2\n\n\n15\n",
         3,
         1,
         Format::uint4,
         1,
         {1, 2, 15}},
        {"plain pgm, maxval 1", "P2 2 1 1 0 1\n", 2, 1, Format::uint1, 1, {0, 1}},
        {"plain pgm, maxval 3", "P2 2 1 3 1 3\n", 2, 1, Format::uint2, 1, {1, 3}},
        {"plain pgm, maxval 255", "P2 2 1 255 0 200\n", 2, 1, Format::uint8, 1, {0, 200}},
        {"plain pgm, maxval 100 scaled",
         "P2 3 1 100 0 50 100\n",
         3,
         1,
         Format::uint8,
         1,
         {0, 128, 255}},
        {"plain pgm, maxval 256 scaled to 16 bits",
         "P2 2 1 256 128 256\n",
         2,
         1,
         Format::uint16,
         1,
         {32768, 65535}},
        {"plain pgm, maxval 7 scaled to 8 bits",
         "P2 3 1 7 1 6 9\n",
         3,
         1,
         Format::uint8,
         1,
         {36, 219, 255}},
        {"plain pgm, a long line", longLine, 200, 1, Format::uint8, 1, std::vector<int>(200, 157)},
        {"plain ppm, comment after the header",
         "P3 2 1 255 # size\n1 2 3\n4 5 6\n",
         2,
         1,
         Format::uint8,
         3,
         {1, 2, 3, 4, 5, 6}},
        {"plain ppm, hexadecimal sides",
         "P3 0x2 0X1 255 1 2 3 4 5 6",
         2,
         1,
         Format::uint8,
         3,
         {1, 2, 3, 4, 5, 6}},
        {"plain pgm, a comment inside the raster",
         "P2 2 1 255 7 # eight\n9\n",
         2,
         1,
         Format::uint8,
         1,
         {7, 9}},
        {"raw pgm, 16 bits most significant first",
         "P5 2 1 65535\n\x12\x34\xff\xff",
         2,
         1,
         Format::uint16,
         1,
         {4660, 65535}},
        {"raw pgm, maxval 1000 scaled",
         std::string("P5 2 1 1000\n\x01\xf4\x03\xe8", 16),
         2,
         1,
         Format::uint16,
         1,
         {32768, 65535}},
        {"raw pgm, samples above maxval clamp",
         "P5 2 1 100\n\x64\xff",
         2,
         1,
         Format::uint8,
         1,
         {255, 255}},
        {"raw pgm, maxval 15", "P5 2 1 15\n\x0f\x08", 2, 1, Format::uint4, 1, {15, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodePnm(bytesOf(c.file));
        // The failure text is printed here because an exception would otherwise look the same as a
        // plain missing image.
        ASSERT_TRUE(d.image) << d.failure;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.samples, c.samples);
    }
}

TEST(PnmDecoder, RejectsAndFails) {
    struct Case {
        const char* name;
        std::string file;
        bool accepted;        // by the content test
        std::string failure;  // empty: no image
    };
    // A wrong magic number fails the content test. After a good one, an unusable header field
    // gives no image and no message, while a short raster or too large a size throws. Maxval 256
    // needs two bytes a sample, so one RGB pixel takes 6 bytes and 5 are too few. The sides of
    // 4294967296 multiply to 2^64, which would wrap to 0 in 64 bits, yet must still be reported as
    // over the limit.
    const std::vector<Case> cases = {
        {"a blank first line", "\nP2 1 1 255 0\n", false, ""},
        {"binary pbm", "P4\n2 2\n\x01\x02", true, "Binary PBM (P4) is not supported"},
        {"pam", "P7\nWIDTH 1\n", false, ""},
        {"a magic number run into the width", "P25 1 255 0\n", false, ""},
        {"width 0", "P2 0 5 255\n", true, ""},
        {"a width that is not a number", "P2 abc 5 255\n", true, ""},
        {"no height", "P5 3", true, ""},
        {"maxval 0", "P2 1 1 0 0\n", true, ""},
        {"a negative maxval", "P2 1 1 -5 0\n", true, ""},
        {"one raw byte short", "P5 2 2 255\n\x01\x02\x03", true, "Truncated PNM data"},
        {"raw 16-bit samples one byte short", "P6 1 1 256\n\x01\x02\x03\x04\x05", true,
         "Truncated PNM data"},
        {"plain raster shorter than its samples", "P3 4 4 255\n1 2 3\n", true,
         "Truncated PNM data"},
        {"over the pixel limit", "P6 20000 20000 255\n", true,
         "Image dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
        {"sides beyond 64 bits", "P6 99999999999999999999 2 255\n", true, ""},
        {"a product beyond 64 bits", "P6 4294967296 4294967296 255\n", true,
         "Image dimensions 4294967296x4294967296 exceed the maximum of 268435456 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate decoder answers the content test, so its state cannot affect the decode that
        // follows.
        PnmDecoder probe;
        EXPECT_EQ(probe.isValidFile(bytesOf(c.file)), c.accepted);
        const Decoded d = decodePnm(bytesOf(c.file));
        EXPECT_FALSE(d.image);
        EXPECT_EQ(d.failure, c.failure);
    }
}

TEST(PnmDecoder, StartReportsTheHeader) {
    PnmDecoder decoder;
    // A comment line may stand before the magic number, unlike the blank first line refused above.
    const Bytes file = bytesOf("# first\nP3\n3 2\n255\n");
    ASSERT_NE(decoder.startDecode(file), nullptr);
    // This points into the decoder's own optional, so it must not be read after the next
    // startDecode, which empties it.
    const PnmInfo* info = &*decoder.info;
    EXPECT_EQ(info->width, 3);
    EXPECT_EQ(info->height, 2);
    EXPECT_EQ(toString(info->format), "PnmFormat.ppm3");
    // A refused file must also clear the header of the file before, so that no frame can be
    // decoded from stale information.
    EXPECT_EQ(decoder.startDecode(bytesOf("P7\n")), nullptr);
    EXPECT_FALSE(decoder.info);
    EXPECT_FALSE(decoder.decodeFrame(0));
}

}  // namespace
}  // namespace codec
