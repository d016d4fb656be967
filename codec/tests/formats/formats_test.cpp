/*
 * Checks which format detectFormat picks from the content of a file, and what decodeImage then
 * makes of it. Small builders assemble just enough bytes for a header of each kind, and detected()
 * turns the pick into a name that a table of cases compares. Other tests hand bytes to decodeImage
 * and expect an image, an empty result or an ImageException with a given message. The last test
 * calls the TIFF header reader directly and patches the output of tiff() at fixed places, so a
 * change to that builder's layout affects it too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "formats/formats.h"
#include "formats/tga_decoder.h"
#include "formats/tiff_decoder.h"
#include "jpeg/jpeg_test_files.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// A literal passed here becomes a std::string first and so ends at its first zero byte; zeros have
// to be added as separate parts, as cat() allows.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Overwrites four bytes in place without growing the vector, so at + 3 must already be inside it.
void putLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The name of the format that detection picks, or "none".
std::string detected(const Bytes& bytes) {
    // Detection gives a format and a decoder together; a null format means that no content test
    // matched, and only then may the decoder be missing.
    const DetectedFormat found = detectFormat(bytes);
    if (found.format == nullptr) return "none";
    EXPECT_NE(found.decoder, nullptr);
    return std::string(found.format->name);
}

// A little-endian TIFF whose first directory holds the given (tag, short value) entries.
Bytes tiff(const std::vector<std::pair<int, int>>& entries, bool bigEndian = false) {
    // Both headers are 8 bytes long and end with the offset 8, so the directory begins right
    // behind them.
    Bytes b = bigEndian ? Bytes{'M', 'M', 0, 42, 0, 0, 0, 8} : Bytes{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](int v) {
        if (bigEndian) {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        } else {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        }
    };
    put16(static_cast<int>(entries.size()));
    for (const auto& [tag, value] : entries) {
        put16(tag);
        put16(3);  // short
        // The value count is a 32-bit 1 written as two 16-bit halves: 1, 0 when the low half comes
        // first and 0, 1 when the high half does.
        put16(bigEndian ? 0 : 1);
        put16(bigEndian ? 1 : 0);
        // A short sits in the first two bytes of its four-byte field in either byte order, so the
        // padding follows it in both cases.
        put16(value);
        put16(0);
    }
    // DirectoryChain relies on this offset being the last four bytes, and overwrites them to link
    // directories.
    b.insert(b.end(), 4, 0);  // no next directory
    return b;
}

Bytes psd(uint16_t version, uint16_t colorMode) {
    Bytes b = text("8BPS");
    b.insert(b.end(), {static_cast<uint8_t>(version >> 8), static_cast<uint8_t>(version)});
    b.insert(b.end(), 6, 0);
    // Big-endian fields: 3 channels, height 4, width 4, 8 bits per channel, then the colour mode,
    // of which only the low byte is kept. With the signature, version and six reserved bytes this
    // makes a 26-byte header.
    b.insert(b.end(), {0, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, static_cast<uint8_t>(colorMode)});
    b.insert(b.end(), 12, 0);  // three empty sections
    return b;
}

Bytes tgaHeader(int colorMapType, int type, int mapLength, int mapDepth, int pixelDepth) {
    Bytes b(18, 0);
    b[1] = static_cast<uint8_t>(colorMapType);
    b[2] = static_cast<uint8_t>(type);
    // The map length is stored low byte first: 256 becomes 0, 1 and the refused 257 becomes 1, 1.
    // The image is 2 x 2 throughout, through the low bytes at 12 and 14.
    b[5] = static_cast<uint8_t>(mapLength);
    b[6] = static_cast<uint8_t>(mapLength >> 8);
    b[7] = static_cast<uint8_t>(mapDepth);
    b[12] = 2;
    b[14] = 2;
    b[16] = static_cast<uint8_t>(pixelDepth);
    return b;
}

Bytes pvr3() {
    Bytes b(60, 0);
    // Stored low byte first, this gives the bytes 0x50, 0x56, 0x52, 0x03, which are the letters
    // PVR followed by 3.
    putLe32(b, 0, 0x03525650);
    putLe32(b, 8, 2);
    putLe32(b, 24, 4);
    putLe32(b, 28, 4);
    return b;
}

TEST(FormatDetection, ContentTestsInOrder) {
    const Bytes gif = cat({text("GIF89a"), {4, 0, 4, 0, 0, 0, 0}});
    // The flags 0x81 announce a colour table of 2 << 1 = 4 entries, which take the 12 bytes
    // appended. One byte less and the file is no longer taken as GIF.
    Bytes gifTable = cat({text("GIF87a"), {4, 0, 4, 0, 0x81, 0, 0}, Bytes(12, 0)});
    Bytes ico = {0, 0, 1, 0, 1, 0};
    // One directory entry is 16 bytes, so 6 + 16 = 22 bytes is the shortest file with one icon;
    // the cut case has 21.
    ico.insert(ico.end(), 16, 0);
    Bytes icoAndTga = {0, 0, 0, 0, 1, 0};  // type 0, one entry whose size field puts 24 at 16
    icoAndTga.insert(icoAndTga.end(), 16, 0);
    icoAndTga[16] = 24;
    // 16 x 16 pixels at 4 bits each are 128 bytes. There is no signature, so the length has to
    // speak for the format.
    Bytes apple(128, 0);  // raw 16 x 16 PVRTC; a huge icon count keeps the ICO test out
    apple[4] = 0xFF;
    apple[5] = 0xFF;
    // Its first 22 bytes equal those of icoAndTga, which is detected as nothing. Only the length
    // of 128 differs, and that makes it a texture.
    Bytes appleAsIcoAndTga(128, 0);  // raw PVRTC that reads as a type 0 icon and a TGA header
    appleAsIcoAndTga[4] = 1;
    appleAsIcoAndTga[16] = 24;
    Bytes bmp = cat({text("BM"), Bytes(12, 0), {40, 0, 0, 0}});
    Bytes bmpBadHeader = bmp;
    // Byte 14 starts the size of the info header. 125 is one more than the 124 bytes of the
    // largest standard one.
    bmpBadHeader[14] = 125;

    const struct {
        const char* name;
        Bytes bytes;
        const char* expected;
    } cases[] = {
        {"empty", {}, "none"},
        {"one byte", {0xFF}, "none"},
        {"SOI only", {0xFF, 0xD8}, "none"},
        {"cjpeg baseline", testing::kJpeg16x16, "jpeg"},
        {"cjpeg progressive", testing::kJpeg16x16Progressive, "jpeg"},
        {"SOS before SOF0", {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xC0, 0, 2, 0xFF, 0xD9}, "jpeg"},
        {"cut after SOF2 and SOS",
         {0xFF, 0xD8, 0xFF, 0xC2, 0, 2, 0xFF, 0xDA, 0, 2, 0xFF, 0xE0, 0, 0x10, 1},
         "jpeg"},
        {"SOF3 lossless", {0xFF, 0xD8, 0xFF, 0xC3, 0, 2, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, "jpeg"},
        {"SOF9 arithmetic", {0xFF, 0xD8, 0xFF, 0xC9, 0, 2, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, "jpeg"},
        {"SOF15", {0xFF, 0xD8, 0xFF, 0xCF, 0, 2, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, "jpeg"},
        {"DAC is no frame", {0xFF, 0xD8, 0xFF, 0xCC, 0, 2, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, "none"},
        {"JPG is no frame", {0xFF, 0xD8, 0xFF, 0xC8, 0, 2, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9}, "none"},
        {"no scan", {0xFF, 0xD8, 0xFF, 0xC0, 0, 2, 0xFF, 0xD9}, "none"},
        {"png", {137, 80, 78, 71, 13, 10, 26, 10}, "png"},
        {"png cut", {137, 80, 78, 71, 13, 10, 26}, "none"},
        {"gif", gif, "gif"},
        {"gif with table", gifTable, "gif"},
        {"gif table cut", Bytes(gifTable.begin(), gifTable.end() - 1), "none"},
        {"gif descriptor cut", Bytes(gif.begin(), gif.end() - 1), "none"},
        {"webp", cat({text("RIFF"), {1, 2, 3, 4}, text("WEBP")}), "webp"},
        {"webp cut", cat({text("RIFF"), {1, 2, 3, 4}, text("WEB")}), "none"},
        {"tiff II", tiff({{256, 3}, {257, 2}}), "tiff"},
        {"tiff MM", tiff({{256, 3}, {257, 2}}, true), "tiff"},
        {"tiff without width", tiff({{257, 2}}), "none"},
        {"tiff rows per strip 0", tiff({{256, 3}, {257, 2}, {278, 0}}), "none"},
        {"tiff signature 43", {'I', 'I', 43, 0, 8, 0, 0, 0, 0}, "none"},
        {"tiff first offset 0", {'M', 'M', 0, 42, 0, 0, 0, 0, 0}, "none"},
        {"psd", psd(1, 3), "psd"},
        {"psd lab", psd(1, 9), "psd"},
        {"psd version 2", psd(2, 3), "none"},
        {"psd colour mode 5", psd(1, 5), "none"},
        {"exr", {0x76, 0x2F, 0x31, 0x01, 2, 2 | 4, 0, 0}, "exr"},
        {"exr multi-part", {0x76, 0x2F, 0x31, 0x01, 2, 0x10, 0, 0}, "none"},
        {"exr version 1", {0x76, 0x2F, 0x31, 0x01, 1, 0, 0, 0}, "none"},
        {"exr 7 bytes", {0x76, 0x2F, 0x31, 0x01, 2, 0, 0}, "none"},
        {"bmp", bmp, "bmp"},
        {"bmp header size 125", bmpBadHeader, "none"},
        {"pnm one line", text("P6 2 1 255\n"), "pnm"},
        {"pnm comment first", text("# made by hand\nP2\n2 2\n"), "pnm"},
        {"pnm P4", text("P4\n2 2\n"), "pnm"},
        {"pnm tabs separate tokens", text("P2\t2\t2\n"), "pnm"},
        {"pnm magic run into a number", text("P22 2\n"), "none"},
        {"pnm blank first line", text("\nP2\n"), "none"},
        {"tga true colour", tgaHeader(0, 2, 0, 0, 24), "tga"},
        {"tga colour-mapped", tgaHeader(1, 1, 256, 24, 8), "tga"},
        {"tga map too long", tgaHeader(1, 1, 257, 24, 8), "none"},
        {"tga depth 15", tgaHeader(0, 2, 0, 0, 15), "none"},
        {"ico", ico, "ico"},
        {"ico cut", Bytes(ico.begin(), ico.end() - 1), "none"},
        {"cursor", {0, 0, 2, 0, 0, 0}, "none"},
        {"tga type 0 and ico type 0", icoAndTga, "none"},
        {"ico without entries", {0, 0, 1, 0, 0, 0}, "none"},
        {"zero texture", Bytes(128, 0), "pvr"},
        {"pvr apple", apple, "pvr"},
        {"pvr apple with small first words", appleAsIcoAndTga, "pvr"},
        {"pvr version 3", pvr3(), "pvr"},
    };
    // EXPECT rather than ASSERT, so one wrong pick doesn't hide the cases after it.
    for (const auto& c : cases) EXPECT_EQ(detected(c.bytes), c.expected) << c.name;
}

TEST(FormatDetection, BinaryPbmFailsAsOneAtOnce) {
    // Its first 18 bytes are also a run-length TGA header of 25956 x 8224 pixels of 32 bits.
    const Bytes p4 = text("P4\n# hand-made   bitmap\n2 2\n\x40\x80");
    // Guards the premise of the test. The line feed at index 2 reads as image type 10, "de" at 12
    // as 100 + 256 * 101 = 25956, and the spaces at 14 to 16 as height 0x2020 = 8224 and depth 32.
    // Rewording or respacing the comment in the bitmap would lose this.
    ASSERT_TRUE(TgaDecoder().isValidFile(p4));
    std::string message = "(no exception)";
    try {
        decodeImage(p4);
    } catch (const ImageException& e) {
        message = e.message();
    }
    // The wording shows that the PNM side refused the file; a TGA decode would have failed
    // differently or not at all.
    EXPECT_EQ(message, "Binary PBM (P4) is not supported");
}

TEST(FormatDetection, TableKeepsTheOrderAndGivesEachExtensionOneFormat) {
    // The formats read so far keep their places relative to one another.
    const std::vector<std::string> order = {"jpeg", "png", "gif", "webp", "tiff", "psd",
                                            "exr",  "bmp", "pnm", "tga",  "ico",  "pvr"};
    std::vector<std::string> names;
    std::set<std::string> extensions;
    for (const ImageFormat& format : imageFormats()) {
        names.emplace_back(format.name);
        const std::vector<std::string> list = format.extensionList();
        EXPECT_FALSE(list.empty()) << format.name;
        for (const std::string& extension : list) {
            EXPECT_FALSE(extension.empty() || extension.starts_with('.')) << format.name;
            // insert reports false for an extension already in the set, whether another format or
            // the same list gave it.
            EXPECT_TRUE(extensions.insert(extension).second) << extension;
        }
        auto decoder = format.makeDecoder(Decoder::defaultMaxPixels);
        ASSERT_NE(decoder, nullptr) << format.name;
        EXPECT_EQ(decoder->limits.maxPixels, Decoder::defaultMaxPixels) << format.name;
    }
    auto at = names.begin();
    for (const std::string& name : order) {
        // Each search starts where the last one ended, so a name that comes too early in the table
        // isn't found. Formats added in between don't matter.
        at = std::find(at, names.end(), name);
        ASSERT_NE(at, names.end()) << name << " missing or out of order";
    }
}

// Bytes that match no format give an empty result without an exception; an exception means that a
// format was picked and its decoder then failed.
TEST(FormatDetection, RecognisedFormatsWithoutDecoderGiveNoImage) {
    EXPECT_FALSE(decodeImage(Bytes{}).has_value());
    EXPECT_FALSE(decodeImage(Bytes{0xFF, 0xD8}).has_value());
    // A TIFF page without strips is decoded, and fails for want of them.
    EXPECT_THROW(decodeImage(tiff({{256, 3}, {257, 2}})), ImageException);
}

TEST(FormatDetection, PngDecodesThroughDetection) {
    // The signature alone is taken as PNG, whose first chunk header then cannot be read.
    EXPECT_THROW(decodeImage(Bytes{137, 80, 78, 71, 13, 10, 26, 10}), ImageException);
    // A complete end chunk: length 0, the type, and the checksum over the type alone.
    const Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    Bytes png = {137, 80, 78, 71, 13, 10, 26, 10};
    png.insert(png.end(), iend.begin(), iend.end());
    const auto image = decodeImage(png);
    ASSERT_TRUE(image.has_value());
    // With no header chunk before the end chunk, the image keeps a size of 0 x 0.
    EXPECT_EQ(image->toString(), "Image(0, 0, uint8, 3)");
}

TEST(FormatDetection, JpegDecodesThroughDetection) {
    const auto image = decodeImage(testing::kJpeg16x16);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->toString(), "Image(16, 16, uint8, 3)");
}

// The list leaves out 0xC4, 0xC8 and 0xCC, which lie in the same range but don't start a frame.
TEST(FormatDetection, FrameTypesNotDecodedFailNamingTheirType) {
    // Lossless, hierarchical and arithmetic-coded frames: taken as JPEG, then refused by name.
    for (const int marker : {0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF}) {
        Bytes file = testing::kJpeg16x16;
        // Only the code after the 0xFF changes, in a fresh copy each time; the rest stays a valid
        // baseline file, so the frame type is the sole reason to refuse it.
        file[testing::findMarker(file, 0xC0) + 1] = static_cast<uint8_t>(marker);
        std::string message = "(no exception)";
        try {
            decodeImage(file);
        } catch (const ImageException& e) {
            message = e.message();
        }
        // Two hex digits and the terminating zero; no marker in the list exceeds 0xFF.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%x", marker);
        EXPECT_EQ(message, std::string("Unhandled frame type ") + hex);
    }
}

TEST(TiffHeader, DirectoryChain) {
    // Two directories, the second pointing back to the first: each is read once.
    Bytes b = tiff({{256, 3}, {257, 2}});
    const size_t next = b.size() - 4;
    // The first file is 8 + 2 + 2 * 12 + 4 = 38 bytes, so its link at 34 is set to 38, where the
    // second directory will start.
    putLe32(b, next, static_cast<uint32_t>(b.size()));
    const Bytes second = tiff({{256, 5}, {257, 6}});
    // The second file's header is dropped. Its directory can be moved because its values are
    // stored inline and no offset points into it.
    b.insert(b.end(), second.begin() + 8, second.end());
    // Closes the loop by pointing back to the first directory at 8; a reader that doesn't remember
    // visited offsets would never finish.
    putLe32(b, b.size() - 4, 8);
    InputBuffer input(b);
    const auto info = TiffDecoder::readHeader(input);
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->images.size(), 2u);
    EXPECT_EQ(info->images[1].width, 5);
    // No rows-per-strip tag (278) is given, so all 6 rows count as one strip.
    EXPECT_EQ(info->images[1].tilesY, 1);
}

}  // namespace
}  // namespace codec
