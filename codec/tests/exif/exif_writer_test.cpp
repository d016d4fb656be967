#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "exif/exif_test_util.h"
#include "util/output_buffer.h"

namespace codec {
namespace {

using exif_test::readBlock;
using exif_test::sameExif;
using exif_test::writeBlock;

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint16_t be16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

TEST(ExifWriter, WorkedExampleBytes) {
    ExifData exif;
    exif["ifd0"].set(274, IfdValueShort(6));
    exif["ifd0"].set(34665, IfdValueLong(0));
    exif["ifd0"].sub["exif"].set(36867, IfdValueAscii("2024:01:01 10:00:00"));
    std::vector<uint8_t> expected = {
        0x4D, 0x4D, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,                          // header
        0x00, 0x02,                                                              // two entries
        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06, 0x00, 0x00,  // 274
        0x87, 0x69, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x26,  // 34665 -> 38
        0x00, 0x00, 0x00, 0x00,                                                  // no next
        0x00, 0x01,                                                              // "exif"
        0x90, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x38,  // 36867 -> 56
        0x00, 0x00, 0x00, 0x00,                                                  // next
    };
    const std::string text = "2024:01:01 10:00:00";
    expected.insert(expected.end(), text.begin(), text.end());
    expected.push_back(0);
    ASSERT_EQ(expected.size(), 76u);
    EXPECT_EQ(writeBlock(exif), expected);

    // The pointer tag may also be missing from the model: the writer adds it.
    ExifData withoutPointer;
    withoutPointer["ifd0"].set(274, IfdValueShort(6));
    withoutPointer["ifd0"].sub["exif"].set(36867, IfdValueAscii(text));
    EXPECT_EQ(writeBlock(withoutPointer), expected);
}

TEST(ExifWriter, EmptyDataGivesAnEmptyFirstDirectory) {
    const ExifData exif;
    EXPECT_EQ(writeBlock(exif),
              (std::vector<uint8_t>{0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(exif.keys().empty());
}

TEST(ExifWriter, AppendsAfterExistingBytesAndRestoresTheByteOrder) {
    ExifData exif;
    exif["ifd0"].set(270, IfdValueAscii("a description"));
    OutputBuffer out(false);
    out.writeUint16(0x1234);
    exif.write(out);
    EXPECT_FALSE(out.bigEndian);
    const auto bytes = out.takeBytes();
    const std::vector<uint8_t> block(bytes.begin() + 2, bytes.end());
    EXPECT_EQ(block, writeBlock(exif));
    EXPECT_TRUE(sameExif(readBlock(block), exif));
}

TEST(ExifWriter, ThumbnailGoesLastAndIsLocatedByIfd1) {
    ExifData exif;
    exif["ifd0"].set(271, IfdValueAscii("Maker"));
    exif["ifd1"].set(259, IfdValueShort(6));
    exif.thumbnail = std::vector<uint8_t>(5000, 0xAB);
    const ExifData before = exif;

    const auto bytes = writeBlock(exif);
    ExifData back = readBlock(bytes);
    EXPECT_EQ(back["ifd1"][514]->toInt(), 5000);
    EXPECT_EQ(back["ifd1"][513]->toInt(), static_cast<int64_t>(bytes.size()) - 5000);
    EXPECT_EQ(back.thumbnail, exif.thumbnail);
    EXPECT_EQ(back["ifd1"].keys(), (std::vector<uint16_t>{259, 513, 514}));
    // The model is the caller's: no thumbnail fields were added to it.
    EXPECT_TRUE(sameExif(exif, before));

    // Without "ifd1" the thumbnail has no place: none is written and no "ifd1" is made.
    ExifData noIfd1;
    noIfd1["ifd0"].set(271, IfdValueAscii("Maker"));
    noIfd1.thumbnail = std::vector<uint8_t>(100, 1);
    ExifData backNoIfd1 = readBlock(writeBlock(noIfd1));
    EXPECT_EQ(backNoIfd1.keys(), std::vector<std::string>{"ifd0"});
    EXPECT_FALSE(backNoIfd1.thumbnail.has_value());
    EXPECT_FALSE(noIfd1.containsKey("ifd1"));

    // Stale thumbnail fields are dropped when there is no thumbnail to locate.
    ExifData stale;
    stale["ifd1"].set(513, IfdValueLong(999));
    stale["ifd1"].set(514, IfdValueLong(10));
    stale["ifd1"].set(259, IfdValueShort(6));
    ExifData backStale = readBlock(writeBlock(stale));
    EXPECT_EQ(backStale["ifd1"].keys(), std::vector<uint16_t>{259});
    EXPECT_EQ(stale["ifd1"].keys(), (std::vector<uint16_t>{513, 514, 259}));
}

TEST(ExifWriter, PointerTagsFollowTheSubDirectories) {
    ExifData exif;
    exif["ifd0"].set(34665, IfdValueLong(12345));  // stale: no "exif" sub-directory
    exif["ifd0"].set(274, IfdValueShort(1));
    exif["ifd0"].sub["gps"].set(1, IfdValueAscii("N"));
    exif["ifd0"].sub["vendor"].set(1, IfdValueShort(7));
    const ExifData before = exif;

    const auto bytes = writeBlock(exif);
    ExifData back = readBlock(bytes);
    EXPECT_EQ(back["ifd0"].keys(), (std::vector<uint16_t>{274, 34853}));
    EXPECT_EQ(back["ifd0"].sub.keys(), std::vector<std::string>{"gps"});
    EXPECT_EQ(back["ifd0"].sub["gps"][1]->toString(), "N");
    // The unnamed sub-directory is in the block right after "gps" though nothing points to it.
    const int64_t gps = back["ifd0"][34853]->toInt();
    const size_t vendor = static_cast<size_t>(gps) + 2 + 12 + 4;
    EXPECT_EQ(be16(bytes, vendor), 1);
    EXPECT_EQ(be16(bytes, vendor + 2), 1);
    EXPECT_EQ(be16(bytes, vendor + 4), 3);
    EXPECT_EQ(vendor + 18, bytes.size());
    EXPECT_TRUE(sameExif(exif, before));
}

TEST(ExifWriter, InlineAndOutOfLineValues) {
    ExifData exif;
    exif["ifd0"].set(305, IfdValueAscii("abc"));
    exif["ifd0"].set(306, IfdValueAscii("abcd"));
    exif["ifd0"].set(273, IfdValueUndefined::list({1, 2}));
    exif["ifd0"].set(330, IfdValueIfd(64));
    const auto bytes = writeBlock(exif);
    const size_t entries = 10;
    // "abc": count 4, inside the entry.
    EXPECT_EQ(be16(bytes, entries + 2), 2);
    EXPECT_EQ(be32(bytes, entries + 4), 4u);
    EXPECT_EQ(be32(bytes, entries + 8), 0x61626300u);
    // "abcd": count 5, in the data area right after the directory.
    EXPECT_EQ(be32(bytes, entries + 12 + 4), 5u);
    EXPECT_EQ(be32(bytes, entries + 12 + 8), 8u + 2 + 4 * 12 + 4);
    // StripOffsets as undefined is declared a single long.
    EXPECT_EQ(be16(bytes, entries + 24 + 2), 4);
    EXPECT_EQ(be32(bytes, entries + 24 + 4), 1u);
    EXPECT_EQ(be32(bytes, entries + 24 + 8), 0x01020000u);
    // An ifd field keeps its type code.
    EXPECT_EQ(be16(bytes, entries + 36 + 2), 13);
    EXPECT_EQ(be32(bytes, entries + 36 + 8), 64u);
}

TEST(ExifWriter, NamesMayRepeatAcrossDirectories) {
    // Both top-level directories hold an "exif" sub-directory: each gets its own offset.
    ExifData exif;
    exif["ifd0"].sub["exif"].set(36867, IfdValueAscii("first"));
    exif["ifd1"].sub["exif"].set(36867, IfdValueAscii("second"));
    ExifData back = readBlock(writeBlock(exif));
    EXPECT_EQ(back["ifd0"].sub["exif"][36867]->toString(), "first");
    EXPECT_EQ(back["ifd1"].sub["exif"][36867]->toString(), "second");
}

}  // namespace
}  // namespace codec
