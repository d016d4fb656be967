/*
 * Tests the JPEG decoder by editing the bytes of small built-in files and checking the failure
 * message, the metadata or the pixels that come out. The helpers find a segment by its marker,
 * replace it or insert another, and the edited bytes then go through the public decoder. Where the
 * way of decoding matters, the tests drive JpegData directly: read() keeps the whole picture's
 * coefficients and an image writer turns them into rows afterwards, which gives a second result to
 * hold against the streamed one. Offsets into a file are taken before it is edited and hold only
 * for bytes in front of the edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "formats/guard_decode.h"
#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg/jpeg_image.h"
#include "formats/jpeg_decoder.h"
#include "image/icc_profile.h"
#include "jpeg/jpeg_encoder_test_util.h"
#include "jpeg/jpeg_test_files.h"
#include "support/expect_failure.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::findMarker;
using testing::inserted;
using testing::kJpeg16x16;
using testing::segment;
using testing::withSegmentAfterSoi;

std::optional<Image> decode(const Bytes& bytes) {
    return JpegDecoder().decode(bytes);
}

// The decode's ImageException message, or "ok".
std::string outcome(const Bytes& bytes) {
    return test::failureMessage([&] { decode(bytes); }, "ok");
}

// Length of the segment whose marker stands at `at`, its marker included.
size_t segmentSize(const Bytes& b, size_t at) {
    // The big-endian length counts its own two bytes but not the marker, hence the added 2: a
    // three-component frame header declares 17 and takes 19 bytes.
    return 2 + (size_t{b[at + 2]} << 8 | b[at + 3]);
}

// `bytes` with the first segment of `marker` replaced by one with `payload`.
Bytes replaceSegment(const Bytes& bytes, uint8_t marker, const Bytes& payload) {
    const size_t at = findMarker(bytes, marker);
    Bytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    const Bytes s = segment(marker, payload);
    out.insert(out.end(), s.begin(), s.end());
    // The tail resumes after the old segment's own declared length, so the new payload may be
    // shorter or longer: a 19-byte frame header can give way to a 13-byte one with a single
    // component.
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + segmentSize(bytes, at)),
               bytes.end());
    return out;
}

// The 16 x 16 file's frame header (8-bit, 16 x 16, components 1 2x2 q0, 2 1x1 q1, 3 1x1 q1)
// with some fields changed.
Bytes sof(int precision, int height, int width, const std::vector<std::array<int, 3>>& comps) {
    // Height comes before width in a frame header, both with the high byte first: 20000 is 0x4E20
    // and becomes 0x4E, 0x20. The component count in byte 5 follows from the list, so a test that
    // wants a wrong count must patch that byte afterwards.
    Bytes p = {static_cast<uint8_t>(precision), static_cast<uint8_t>(height >> 8),
               static_cast<uint8_t>(height),    static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(width),     static_cast<uint8_t>(comps.size())};
    for (const auto& c : comps) {
        p.insert(p.end(), {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                           static_cast<uint8_t>(c[2])});
    }
    return p;
}
// The sampling byte holds the horizontal factor in its high four bits and the vertical one in its
// low four. With 2x2 over 1x1 one MCU covers 16 x 16 pixels, which is the whole picture.
const std::vector<std::array<int, 3>> kComps = {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}};

// Where the payload of the first scan header at or after `from` begins.
size_t sosPayload(const Bytes& b, size_t from = 0) {
    // Skips two marker bytes and two length bytes, so the index returned is that of the scan's
    // component count.
    return findMarker(b, 0xDA, from) + 4;
}

TEST(JpegDecoder, SegmentAndFrameFailures) {
    Bytes sof3 = kJpeg16x16;
    // Only the marker's second byte changes; the header behind it stays well formed, so the frame
    // type alone causes the failure.
    sof3[findMarker(sof3, 0xC0) + 1] = 0xC3;
    Bytes sosZero = kJpeg16x16;
    sosZero[sosPayload(sosZero)] = 0;
    Bytes sosUnknownId = kJpeg16x16;
    // The byte after the count is the first component's id. The frame declares ids 1, 2 and 3, so
    // 9 matches none of them.
    sosUnknownId[sosPayload(sosUnknownId) + 1] = 9;
    const size_t sofAt = findMarker(kJpeg16x16, 0xC0);
    // 19 bytes are the marker (2), the length (2), the fixed fields (6) and three components of 3
    // bytes.
    const Bytes sofSegment(kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sofAt),
                           kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sofAt + 19));
    // One selector byte and 64 entries make a complete 8-bit table. The selector 0x04 asks for
    // slot 4 while JPEG has slots 0 to 3, so the slot is at fault and not the length.
    Bytes dqt64(65, 1);
    dqt64[0] = 0x04;

    // Some limits behind the rows: 20000 x 20000 is 400,000,000 pixels, above the maximum of
    // 268,435,456. Sampling factors run from 1 to 4, so 0x51 fails by itself. The three chroma
    // cases have valid factors but fail on their ratio to the largest one, 1:3, 2:3 or 3:4; the
    // ratios 1:4 and 2:4 pass in SamplingRatiosThatReplicateAreAccepted.
    const struct {
        const char* name;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"no SOI", {0xFF, 0xD9}, "Start Of Image marker not found."},
        {"no frame", {0xFF, 0xD8, 0xFF, 0xD9}, "Only single frame JPEGs supported"},
        {"length below 2", {0xFF, 0xD8, 0xFF, 0xE0, 0, 1, 0, 0}, "Invalid Block"},
        {"lossless frame", sof3, "Unhandled frame type c3"},
        {"DAC segment", withSegmentAfterSoi(kJpeg16x16, 0xCC, {0, 0}), "Unknown JPEG marker cc"},
        {"DQT slot 4", withSegmentAfterSoi(kJpeg16x16, 0xDB, dqt64),
         "Invalid number of quantization tables"},
        {"DQT cut short", withSegmentAfterSoi(kJpeg16x16, 0xDB, Bytes(40, 1)),
         "Truncated JPEG quantization table"},
        {"16-bit DQT cut short", withSegmentAfterSoi(kJpeg16x16, 0xDB, {0x10, 1, 2, 3}),
         "Truncated JPEG quantization table"},
        {"second frame", inserted(kJpeg16x16, sofAt, sofSegment),
         "Duplicate JPG frame data found."},
        {"height 0", replaceSegment(kJpeg16x16, 0xC0, sof(8, 0, 16, kComps)),
         "Invalid JPEG dimensions 16x0"},
        {"too large", replaceSegment(kJpeg16x16, 0xC0, sof(8, 20000, 20000, kComps)),
         "JPEG dimensions 20000x20000 exceed the maximum of 268435456 pixels"},
        {"five components",
         replaceSegment(
             kJpeg16x16, 0xC0,
             sof(8, 16, 16,
                 {{1, 0x11, 0}, {2, 0x11, 0}, {3, 0x11, 0}, {4, 0x11, 0}, {5, 0x11, 0}})),
         "Unsupported number of JPEG components: 5"},
        {"sampling 5", replaceSegment(kJpeg16x16, 0xC0, sof(8, 16, 16, {{1, 0x51, 0}})),
         "Invalid JPEG sampling factor"},
        {"12-bit samples", replaceSegment(kJpeg16x16, 0xC0, sof(12, 16, 16, kComps)),
         "Unsupported JPEG sample precision 12"},
        {"repeated component id",
         replaceSegment(kJpeg16x16, 0xC0,
                        sof(8, 16, 16, {{1, 0x22, 0}, {2, 0x11, 1}, {1, 0x11, 1}})),
         "Duplicate JPEG component id 1"},
        {"chroma 1:3",
         replaceSegment(kJpeg16x16, 0xC0,
                        sof(8, 16, 16, {{1, 0x31, 0}, {2, 0x11, 1}, {3, 0x11, 1}})),
         "Unsupported JPEG sampling factors"},
        {"chroma 2:3",
         replaceSegment(kJpeg16x16, 0xC0,
                        sof(8, 16, 16, {{1, 0x33, 0}, {2, 0x22, 1}, {3, 0x22, 1}})),
         "Unsupported JPEG sampling factors"},
        {"chroma 3:4",
         replaceSegment(kJpeg16x16, 0xC0,
                        sof(8, 16, 16, {{1, 0x41, 0}, {2, 0x31, 1}, {3, 0x11, 1}})),
         "Unsupported JPEG sampling factors"},
        {"scan of no components", sosZero, "Invalid SOS block"},
        {"scan of an unknown component", sosUnknownId, "Invalid Component in SOS block"},
    };
    // Messages are compared whole, so a change of wording in the decoder has to be made here too.
    for (const auto& c : cases) EXPECT_EQ(outcome(c.bytes), c.message) << c.name;

    // A scan before any frame header fails through the guard.
    const size_t sos = findMarker(kJpeg16x16, 0xDA);
    // Offset 2 is right behind the SOI marker. The 14 bytes are the scan header alone: marker,
    // length, count, three id and table pairs, and three closing parameters.
    Bytes scanFirst = inserted(kJpeg16x16, 2,
                               Bytes(kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sos),
                                     kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sos + 14)));
    // rfind with position 0 can match only at the start, which makes this a prefix test; the text
    // after the prefix is left open.
    EXPECT_EQ(outcome(scanFirst).rfind("Invalid image data: ", 0), 0u) << outcome(scanFirst);
}

TEST(JpegDecoder, SegmentReadsStopAtTheDeclaredLength) {
    // Each header field past its segment's length would otherwise come from the next segment.
    Bytes twoOfThreeComponents = sof(8, 16, 16, {{1, 0x22, 0}, {2, 0x11, 1}});
    // The header now promises three components but carries the bytes of two, so reading the third
    // runs into the segment's end.
    twoOfThreeComponents[5] = 3;
    Bytes scanCutByOne = kJpeg16x16;
    // Lowers the low byte of the length from 12 to 11. The header's last byte is still in the file
    // but lies outside the declared segment.
    --scanCutByOne[findMarker(scanCutByOne, 0xDA) + 3];
    Bytes oneCodeNoValue(17, 0);
    // After the table selector come 16 counts, one for each code length. This one announces a
    // single 1-bit code, and the value that should follow it is absent.
    oneCodeNoValue[1] = 1;
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"frame components", replaceSegment(kJpeg16x16, 0xC0, twoOfThreeComponents)},
        {"scan header", scanCutByOne},
        {"Huffman values", withSegmentAfterSoi(kJpeg16x16, 0xC4, oneCodeNoValue)},
        {"restart interval", withSegmentAfterSoi(kJpeg16x16, 0xDD, {})},
    };
    for (const auto& c : cases) {
        // The prefix tells a read past the segment's end, reported through the guard, from the
        // checks that have a message of their own.
        EXPECT_EQ(outcome(c.bytes).rfind("Invalid image data: RangeError", 0), 0u)
            << c.name << ": " << outcome(c.bytes);
    }
}

TEST(JpegDecoder, SamplingRatiosThatReplicateAreAccepted) {
    // 1:4 horizontally and 2:4, with the picture's own scan: the frame is accepted; the scan's
    // data no longer matches and simply decodes to something of the right size.
    for (const auto& comps :
         std::vector<std::vector<std::array<int, 3>>>{{{1, 0x41, 0}, {2, 0x11, 1}, {3, 0x11, 1}},
                                                      {{1, 0x42, 0}, {2, 0x21, 1}, {3, 0x11, 1}},
                                                      {{1, 0x14, 0}, {2, 0x12, 1}, {3, 0x11, 1}}}) {
        // In the second list luma is 4x2 over chroma of 2x1 and 1x1. Horizontally each chroma
        // sample is repeated 2 or 4 times, vertically twice, so plain replication is enough.
        const auto image = decode(replaceSegment(kJpeg16x16, 0xC0, sof(8, 16, 16, comps)));
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), 16);
    }
}

TEST(JpegDecoder, ScanHeaderChecks) {
    // A table slot that no DHT defined.
    Bytes undefinedTable = kJpeg16x16;
    // The payload is the count followed by pairs of id and tables, so offset 4 is the second
    // component's table byte. 0x33 selects DC slot 3 and AC slot 3.
    undefinedTable[sosPayload(undefinedTable) + 4] = 0x33;
    EXPECT_EQ(outcome(undefinedTable), "Undefined Huffman table in SOS block");

    // Progressive scans whose positions or shift leave the coefficient block.
    const Bytes& progressive = testing::kJpeg16x16Progressive;
    const size_t first = sosPayload(progressive);
    const size_t n = progressive[first];
    // Ss follows the count byte and n two-byte pairs; Se and the shift byte come directly after
    // it. For three components Ss is at payload offset 7.
    const size_t ss = first + 1 + 2 * n;
    // Each pair is an offset from Ss and the value put there. Se 64 is one past the last
    // coefficient, 63; Ss 1 is paired with Se 0, an empty range; and a low shift of 14 is one
    // above the 13 that JPEG allows.
    for (const auto& [offset, value] :
         std::vector<std::pair<size_t, uint8_t>>{{1, 64}, {0, 1}, {2, 14}}) {
        Bytes b = progressive;
        if (offset == 0) b[ss + 1] = 0;  // Ss 1 > Se 0 (with Ss raised below)
        b[ss + offset] = value;
        EXPECT_EQ(outcome(b), "Invalid SOS block") << offset << " " << int{value};
    }

    // At most 1000 scans.
    const size_t sos = findMarker(kJpeg16x16, 0xDA);
    // The search starts at the scan so that the marker found is the one that closes it.
    const size_t eoi = findMarker(kJpeg16x16, 0xD9, sos);
    const Bytes scanHeader(kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sos),
                           kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sos + 14));
    Bytes many(kJpeg16x16.begin(), kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(eoi));
    // The file's own scan is the first, so 999 more make exactly 1000, the largest number
    // accepted. The added scans are bare headers without data, which also shows that an empty scan
    // is no failure by itself. One further header makes 1001.
    for (int i = 0; i < 999; ++i) many.insert(many.end(), scanHeader.begin(), scanHeader.end());
    Bytes tooMany = many;
    tooMany.insert(tooMany.end(), scanHeader.begin(), scanHeader.end());
    EXPECT_EQ(outcome(many), "ok");
    EXPECT_EQ(outcome(tooMany), "Too many JPEG scans");
}

// Builds one APP2 chunk: the zero-terminated name (12 bytes), the chunk's number counting from 1,
// the number of chunks, then its part of the profile. Neither number is checked, so the tests can
// make inconsistent sets.
Bytes iccSegment(int sequence, int count, const Bytes& data) {
    Bytes p = {'I',
               'C',
               'C',
               '_',
               'P',
               'R',
               'O',
               'F',
               'I',
               'L',
               'E',
               0,
               static_cast<uint8_t>(sequence),
               static_cast<uint8_t>(count)};
    p.insert(p.end(), data.begin(), data.end());
    return segment(0xE2, p);
}

TEST(JpegDecoder, IccProfileChunksAreJoinedInSequenceOrder) {
    auto withChunks = [](const std::vector<Bytes>& segments) {
        Bytes b = kJpeg16x16;
        // Each insertion lands right behind SOI, in front of those made before. Going through the
        // list backwards therefore leaves the chunks in the file in the order listed.
        for (auto it = segments.rbegin(); it != segments.rend(); ++it) b = inserted(b, 2, *it);
        return decode(b);
    };
    // Three bytes are too few to hold the colour space field at offset 16 of a profile, and such a
    // profile is still kept.
    const auto single = withChunks({iccSegment(1, 1, {1, 2, 3})});
    ASSERT_TRUE(single && single->iccp());
    EXPECT_EQ(single->iccp()->name(), "ICC_PROFILE");
    EXPECT_EQ(single->iccp()->data(), (Bytes{1, 2, 3}));

    // Chunk 2 stands first in the file, so joining in file order would give 4, 5, 1, 2, 3.
    const auto reversed = withChunks({iccSegment(2, 2, {4, 5}), iccSegment(1, 2, {1, 2, 3})});
    ASSERT_TRUE(reversed && reversed->iccp());
    EXPECT_EQ(reversed->iccp()->data(), (Bytes{1, 2, 3, 4, 5}));

    // Chunks that do not make one profile: none reaches the image.
    for (const auto& chunks : std::vector<std::vector<Bytes>>{
             {iccSegment(1, 1, {1}), iccSegment(1, 1, {2})},
             {iccSegment(1, 2, {1})},
             {iccSegment(1, 2, {1}), iccSegment(2, 3, {2})},
             {iccSegment(0, 1, {1})},
             {segment(0xE2, {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1})}}) {
        // In turn: a repeated number, a missing second chunk, chunks that disagree on the count, a
        // number below 1, and a segment that ends before its count byte.
        const auto image = withChunks(chunks);
        // A broken profile costs only the profile; the picture must still decode.
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->iccp(), nullptr);
    }
    // A whole profile is kept for the RGB pixels the decoder gives when it is an RGB or grey
    // one; a CMYK one (as a CMYK file carries) or one of other colours stays behind.
    for (const char* space : {"RGB ", "GRAY", "CMYK", "Lab "}) {
        SCOPED_TRACE(space);
        Bytes profile = test::iccProfile(600);
        // Bytes 16 to 19 of an ICC header name the profile's colour space, four characters padded
        // with a space.
        std::copy(space, space + 4, profile.begin() + 16);
        const auto image = withChunks({iccSegment(1, 1, profile)});
        ASSERT_TRUE(image.has_value());
        // The first letter is enough to tell the four spaces apart: R and G are kept, C and L are
        // not.
        const bool kept = space[0] == 'R' || space[0] == 'G';
        ASSERT_EQ(image->iccp() != nullptr, kept);
        if (kept) {
            EXPECT_EQ(image->iccp()->data(), profile);
        }
    }
    // A profile whose chunks come after the scan began is still read.
    const size_t sos = findMarker(kJpeg16x16, 0xDA);
    const size_t eoi = findMarker(kJpeg16x16, 0xD9, sos);
    const auto late = decode(inserted(kJpeg16x16, eoi, iccSegment(1, 1, {9, 9})));
    ASSERT_TRUE(late && late->iccp());
    EXPECT_EQ(late->iccp()->data(), (Bytes{9, 9}));
}

// An APP1 EXIF segment with the orientation tag and ResolutionUnit (296).
Bytes exifSegment(int orientation) {
    // After the Exif name and two zeros comes a little-endian TIFF header (II, 42) whose directory
    // begins at offset 8 and has two entries. Offsets count from the first I, not from the
    // segment's start.
    Bytes p = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0};
    // 0x0112 is tag 274, type 3 is a 16-bit number, and a single one is stored in the entry
    // itself. The value is not checked, so 0 and 9 can be written as well.
    p.insert(p.end(), {0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<uint8_t>(orientation), 0, 0, 0});
    p.insert(p.end(), {0x28, 0x01, 3, 0, 1, 0, 0, 0, 2, 0, 0, 0});
    // A next-directory offset of 0 ends the chain.
    p.insert(p.end(), {0, 0, 0, 0});
    return segment(0xE1, p);
}

// Holds only for images with three 8-bit channels, as these decodes are; the coordinates are not
// checked.
std::array<uint8_t, 3> rgbAt(const Image& image, int x, int y) {
    const uint8_t* p = image.buffer().data() + static_cast<size_t>(y) * image.rowStride() + x * 3;
    return {p[0], p[1], p[2]};
}

TEST(JpegDecoder, OrientationIsAppliedWhileRowsAreWritten) {
    const auto upright = decode(testing::kJpeg4x2);
    ASSERT_TRUE(upright.has_value());
    const int w = 4;
    const int h = 2;
    // Where source pixel (x, y) lands for each orientation.
    const std::function<std::pair<int, int>(int, int)> maps[9] = {
        [](int x, int y) {
            return std::pair{x, y};
        },
        [](int x, int y) {
            return std::pair{x, y};
        },
        [=](int x, int y) {
            return std::pair{w - 1 - x, y};
        },
        [=](int x, int y) {
            return std::pair{w - 1 - x, h - 1 - y};
        },
        [=](int x, int y) {
            return std::pair{x, h - 1 - y};
        },
        [](int x, int y) {
            return std::pair{y, x};
        },
        [=](int x, int y) {
            return std::pair{h - 1 - y, x};
        },
        [=](int x, int y) {
            return std::pair{h - 1 - y, w - 1 - x};
        },
        [=](int x, int y) {
            return std::pair{y, w - 1 - x};
        },
    };
    // 0 and 9 lie outside the defined values 1 to 8. Both use map 0, the identity, so an unknown
    // value must leave the picture unturned.
    for (int o = 0; o <= 9; ++o) {
        const auto image = decode(inserted(testing::kJpeg4x2, 2, exifSegment(o)));
        ASSERT_TRUE(image.has_value());
        // Orientations 5 to 8 exchange the axes, so the 4 x 2 source becomes 2 wide and 4 high.
        const bool swapped = o >= 5 && o <= 8;
        EXPECT_EQ(image->width(), swapped ? h : w) << o;
        EXPECT_EQ(image->height(), swapped ? w : h) << o;
        const auto& map = maps[o <= 8 ? o : 0];
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // For orientation 7 the source pixel (0, 0) goes to (2 - 1 - 0, 4 - 1 - 0) = (1,
                // 3) and (3, 1) goes to (0, 0).
                const auto [ox, oy] = map(x, y);
                EXPECT_EQ(rgbAt(*image, ox, oy), rgbAt(*upright, x, y))
                    << o << " " << x << "," << y;
            }
        }
        const IfdDirectory* ifd0 = image->exif().find("ifd0");
        ASSERT_NE(ifd0, nullptr);
        // The pixels are already turned, so a tag left behind would make a viewer turn them a
        // second time. Tag 296 has to survive, which shows that the rest of the directory is kept.
        EXPECT_EQ((*ifd0)[274], nullptr);
        ASSERT_NE((*ifd0)[296], nullptr);
        EXPECT_EQ((*ifd0)[296]->toInt(), 2);
    }
    // The example of orientation 6: source (0, 0) at (1, 0), source (3, 1) at (0, 3).
    const auto six = decode(inserted(testing::kJpeg4x2, 2, exifSegment(6)));
    EXPECT_EQ(rgbAt(*six, 1, 0), rgbAt(*upright, 0, 0));
    EXPECT_EQ(rgbAt(*six, 0, 3), rgbAt(*upright, 3, 1));
}

// A tag 274 whose value has no elements orients nothing: the frame comes out as stored, and the
// tag is still dropped.
TEST(JpegDecoder, OrientationWithoutElementsLeavesTheFrameAsStored) {
    // The single entry is tag 0x0112 of type 3 with an element count of 0, so there is no first
    // value to read as an orientation.
    const Bytes exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                        0x12, 0x01, 3,   0,   0, 0, 0,   0,   0,  0, 0, 0, 0, 0, 0, 0};
    const auto image = decode(inserted(testing::kJpeg4x2, 2, segment(0xE1, exif)));
    const auto upright = decode(testing::kJpeg4x2);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), upright->width());
    EXPECT_EQ(image->height(), upright->height());
    EXPECT_TRUE(std::ranges::equal(image->buffer(), upright->buffer()));
    const IfdDirectory* ifd0 = image->exif().find("ifd0");
    ASSERT_NE(ifd0, nullptr);
    EXPECT_FALSE(ifd0->containsKey(274));
}

TEST(JpegDecoder, LateMetadataAndSecondScansDecodeAgainInFull) {
    const auto upright = decode(testing::kJpeg4x2);
    const size_t sos = findMarker(testing::kJpeg4x2, 0xDA);
    const size_t eoi = findMarker(testing::kJpeg4x2, 0xD9, sos);
    // EXIF after the scan: rows were streamed unturned, then the file is decoded again.
    const auto late = decode(inserted(testing::kJpeg4x2, eoi, exifSegment(8)));
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->width(), 2);
    EXPECT_EQ(late->height(), 4);
    // Orientation 8 sends (x, y) to (y, 3 - x), so the source's first pixel ends in the bottom
    // left corner.
    EXPECT_EQ(rgbAt(*late, 0, 3), rgbAt(*upright, 0, 0));

    // A second scan: the result equals the full decode of the same bytes.
    const size_t sos16 = findMarker(kJpeg16x16, 0xDA);
    const size_t eoi16 = findMarker(kJpeg16x16, 0xD9, sos16);
    // The copy runs from the scan's marker up to EOI, header and data together, so the second scan
    // is as complete as the first.
    const Bytes twoScans = inserted(kJpeg16x16, eoi16,
                                    Bytes(kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(sos16),
                                          kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(eoi16)));
    const auto streamedThenFull = decode(twoScans);
    JpegData full(DecodeLimits{});
    // read() must come before the writer is made, as the writer takes its size from the frame that
    // read() sets up. writeRows then covers every line in one call.
    full.read(twoScans);
    JpegImageWriter writer(full);
    writer.writeRows(0, full.frame->scanLines);
    ASSERT_TRUE(streamedThenFull.has_value());
    EXPECT_TRUE(std::equal(streamedThenFull->buffer().begin(), streamedThenFull->buffer().end(),
                           writer.image.buffer().begin()));
}

// The decode's pixels or its failure, and whether its frame was prepared for streaming.
struct Flow {
    // Holds the raw pixel bytes or "error: " and the message, so one string comparison covers both
    // kinds of result.
    std::string outcome;
    bool streamed = false;
};

Flow decodeFlow(const Bytes& bytes, bool lookAhead) {
    JpegData data(DecodeLimits{});
    // Has to be set before decodeImage, which is where the way of decoding is chosen.
    data.lookAhead = lookAhead;
    Flow flow;
    try {
        // decodeImage is called here without JpegDecoder around it, so the guard is applied by
        // hand; the catch below takes nothing but ImageException.
        flow.outcome = guardDecode([&] {
            const Image image = data.decodeImage(bytes);
            return std::string(image.buffer().begin(), image.buffer().end());
        });
    } catch (const ImageException& e) {
        flow.outcome = "error: " + e.message();
    }
    // data is declared outside the try block, so its frame can be examined after a failure too.
    // The frame is unset when decoding failed before a frame header, hence the test in front. Band
    // rows above 0 mark a frame prepared for streaming.
    flow.streamed = data.frame && data.frame->components.front().bandBlockRows > 0;
    return flow;
}

// With lookAhead on, a file that would force a second pass is decoded in full from the beginning;
// with it off, the decoder streams first and starts again when it meets the late segment. The
// choice may change the work done but not the result, so each case runs both ways.
TEST(JpegDecoder, FilesThatWouldStartAgainDecodeInFullAtOnce) {
    const Bytes& file = kJpeg16x16;
    const size_t sos = findMarker(file, 0xDA);
    const size_t eoi = findMarker(file, 0xD9, sos);
    const auto part = [&](size_t from, size_t to) {
        return Bytes(file.begin() + static_cast<std::ptrdiff_t>(from),
                     file.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const Bytes scan = part(sos, eoi);
    const size_t dht = findMarker(file, 0xC4);
    const size_t firstDqt = findMarker(file, 0xDB);
    const size_t frame = findMarker(file, 0xC0);
    const Bytes tables = part(firstDqt, frame);  // both quantization tables
    // Selector 0 means an 8-bit table for slot 0, and the 64 entries are all 1. Placed between two
    // scans, it redefines a table that the first scan's streamed rows would already have used.
    Bytes flatTable = {0};
    flatTable.resize(65, 1);
    const Bytes adobe = segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 0, 100, 0, 0, 0, 0, 1});
    const auto afterScan = [&](std::initializer_list<Bytes> parts) {
        // Takes the file without its EOI, appends the parts and closes with a new EOI.
        Bytes b = part(0, eoi);
        for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
        b.insert(b.end(), {0xFF, 0xD9});
        return b;
    };
    Bytes tablesLate = afterScan({tables, scan});
    // The erased range lies in front of the frame header, and the additions were made after the
    // scan, so offsets measured in the original file still fit this copy.
    tablesLate.erase(tablesLate.begin() + static_cast<std::ptrdiff_t>(firstDqt),
                     tablesLate.begin() + static_cast<std::ptrdiff_t>(frame));
    // The mode is what look-ahead should choose. With either, that choice is left open and only
    // the outcomes are compared.
    enum Mode { streams, full, either };
    const struct {
        const char* name;
        Bytes bytes;
        Mode mode;
    } cases[] = {
        {"one scan", file, streams},
        {"junk after the scan", afterScan({{1, 2, 0xFF, 0, 3}}), streams},
        {"the scan twice", afterScan({scan}), full},
        {"comment and table, then the scan",
         afterScan({segment(0xFE, {'x'}), part(dht, dht + segmentSize(file, dht)), scan}), full},
        {"fill bytes and a restart marker, then the scan",
         afterScan({{0xFF, 0xFF, 0xFF, 0xD3}, scan}), full},
        {"TEM, then the scan", afterScan({{0xFF, 0x01}, scan}), full},
        {"late EXIF", afterScan({exifSegment(6)}), full},
        {"late Adobe", afterScan({adobe}), full},
        {"a table redefined, then the scan", afterScan({segment(0xDB, flatTable), scan}), full},
        {"malformed second scan header", afterScan({segment(0xDA, {0})}), full},
        // Rows cannot be written without the tables: the first attempt fails as before.
        {"tables only after the scan", tablesLate, streams},
        {"second scan header cut short", afterScan({part(sos, sos + 6)}), either},
        {"unknown marker", afterScan({segment(0xF1, {1}), scan}), either},
        {"second frame", afterScan({part(frame, dht), scan}), either},
    };
    const std::string single = decodeFlow(file, true).outcome;
    for (const auto& c : cases) {
        const Flow ahead = decodeFlow(c.bytes, true);
        // This is checked for each case, failures included: a file that cannot be decoded must
        // give the same message both ways.
        EXPECT_EQ(ahead.outcome, decodeFlow(c.bytes, false).outcome) << c.name;
        if (c.mode != either) {
            EXPECT_EQ(ahead.streamed, c.mode == streams) << c.name;
        }
    }
    // The same scan decoded twice leaves the same coefficients.
    EXPECT_EQ(decodeFlow(afterScan({scan}), true).outcome, single);
    // Pins down that the tables-last file really fails; equal outcomes alone would also accept two
    // equal pictures.
    EXPECT_EQ(decodeFlow(tablesLate, true).outcome.rfind("error", 0), 0u);
}

TEST(JpegDecoder, StreamingAndFullDecodeGiveTheSamePixels) {
    for (const Bytes& file : {kJpeg16x16, testing::kJpeg16x16Grey, testing::kJpeg4x2}) {
        const auto streamed = decode(file);
        JpegData full(DecodeLimits{});
        full.read(file);
        // No band writer means that read() wrote no rows, so the pixels below come from the kept
        // coefficients alone.
        EXPECT_EQ(full.bandWriter, nullptr);
        JpegImageWriter writer(full);
        writer.writeRows(0, full.frame->scanLines);
        ASSERT_TRUE(streamed.has_value());
        // The sizes must agree first, because std::equal with three iterators reads as many bytes
        // from the second buffer as the first one has.
        ASSERT_EQ(streamed->buffer().size(), writer.image.buffer().size());
        EXPECT_TRUE(std::equal(streamed->buffer().begin(), streamed->buffer().end(),
                               writer.image.buffer().begin()));
    }
}

TEST(JpegDecoder, CutFilesKeepWhatWasRead) {
    const auto whole = decode(kJpeg16x16);
    // The inner search finds the scan, the outer one the EOI behind it.
    const size_t eoi = findMarker(kJpeg16x16, 0xD9, findMarker(kJpeg16x16, 0xDA));
    // Without EOI the image is whole.
    const auto noEoi =
        decode(Bytes(kJpeg16x16.begin(), kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(eoi)));
    ASSERT_TRUE(noEoi.has_value());
    EXPECT_TRUE(
        std::equal(noEoi->buffer().begin(), noEoi->buffer().end(), whole->buffer().begin()));
    // Cut inside the scan: still the full size; later blocks repeat the last DC values.
    const size_t scanData = findMarker(kJpeg16x16, 0xDA) + 14;
    // The first cut falls right after the 14-byte scan header, so the scan has no data at all. The
    // later ones move on 5 bytes at a time and may fall within a code.
    for (size_t cut = scanData; cut < eoi; cut += 5) {
        const auto part = decode(
            Bytes(kJpeg16x16.begin(), kJpeg16x16.begin() + static_cast<std::ptrdiff_t>(cut)));
        ASSERT_TRUE(part.has_value());
        // The size comes from the frame header, which every cut leaves intact.
        EXPECT_EQ(part->width(), 16);
        EXPECT_EQ(part->height(), 16);
    }
    // The progressive file cut where an AC scan's data begins fails rather than guessing.
    const Bytes& p = testing::kJpeg16x16Progressive;
    // Starts from the first scan, whose Ss is behind the count and its pairs, and moves on while
    // Ss is 0. Each new search begins inside the current header, so it finds the next scan; the
    // file must contain an AC scan for the loop to end.
    size_t scan = sosPayload(p);
    while (p[scan + 1 + 2 * p[scan]] == 0) scan = sosPayload(p, scan);  // Ss = 0: a DC scan
    // The 3 bytes added are Ss, Se and the shift byte, so the cut leaves a whole header with
    // nothing behind it. The sequential file above survives the same cut.
    const size_t dataStart = scan + 1 + 2 * p[scan] + 3;
    EXPECT_THROW(decode(Bytes(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(dataStart))),
                 ImageException);
}

TEST(JpegDecoder, ColourRules) {
    // Greyscale: three equal channels.
    const auto grey = decode(testing::kJpeg16x16Grey);
    ASSERT_TRUE(grey.has_value());
    // A row is 16 × 3 = 48 bytes without padding, so one running index reaches every pixel.
    for (int i = 0; i < 16 * 16; ++i) {
        const uint8_t* p = grey->buffer().data() + i * 3;
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
    }
    // Two components, and four without an Adobe segment.
    const Bytes twoComponents = replaceSegment(
        replaceSegment(kJpeg16x16, 0xC0, sof(8, 16, 16, {{1, 0x22, 0}, {2, 0x11, 1}})), 0xDA,
        {2, 1, 0x00, 2, 0x11, 0, 0x3F, 0});
    // The scan header was replaced along with the frame header. The original scan names component
    // 3, which would fail as an unknown component before the colour mode is looked at.
    EXPECT_EQ(outcome(twoComponents), "Unsupported color mode");
    EXPECT_EQ(outcome(replaceSegment(
                  kJpeg16x16, 0xC0,
                  sof(8, 16, 16, {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x11, 1}, {4, 0x11, 1}}))),
              "Unsupported color mode (4 components)");
    // An Adobe segment with transform 0 takes three components as RGB; one whose sixth byte
    // is not 0 is no Adobe segment.
    const Bytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 0, 100, 0, 0, 0, 0};
    Bytes notAdobe = adobe;
    // Byte 5 is the zero that ends the name, so changing it spoils the identification while the
    // transform in the last byte stays 0.
    notAdobe[5] = 1;
    const auto ycc = decode(kJpeg16x16);
    const auto direct = decode(withSegmentAfterSoi(kJpeg16x16, 0xEE, adobe));
    const auto ignored = decode(withSegmentAfterSoi(kJpeg16x16, 0xEE, notAdobe));
    // The same samples without the YCbCr conversion must give other pixels, which proves that the
    // segment took effect.
    EXPECT_FALSE(
        std::equal(direct->buffer().begin(), direct->buffer().end(), ycc->buffer().begin()));
    // With the segment ignored, three components are converted from YCbCr just as if it were
    // absent.
    EXPECT_TRUE(
        std::equal(ignored->buffer().begin(), ignored->buffer().end(), ycc->buffer().begin()));
}

}  // namespace
}  // namespace codec
