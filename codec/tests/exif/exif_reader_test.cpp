/*
 * Builds TIFF-style blocks byte by byte and checks what ExifData::read keeps of them, from a
 * complete camera block to broken chains, oversized values and misplaced thumbnails. The builders
 * append directories through BlockBytes, the block is read into a model, and the result is
 * compared as a text dump, a key list or a deep comparison. The malformed cases pin one policy: a
 * bad part is dropped while the readable rest is kept. Offsets count from the start of the block
 * and many are literals, so adding an entry or a value shifts the ones after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "exif/exif_test_util.h"
#include "util/input_buffer.h"

namespace codec {
namespace {

using exif_test::BlockBytes;
using exif_test::readBlock;
using exif_test::sameExif;
using exif_test::writeBlock;

// A camera-like block in either byte order: ifd0 with the exif and gps pointers, the interop
// pointer inside "exif", values of every kind inside and outside the entries, and ifd1 with a
// 16-byte thumbnail. The numbers in comments are the planned offsets.
std::vector<uint8_t> sampleBlock(bool bigEndian) {
    BlockBytes b(bigEndian);
    // Compares each planned offset with the bytes written so far, so a changed entry is reported
    // where the layout first goes wrong.
    auto at = [&b](uint32_t offset) { EXPECT_EQ(b.size(), offset); };
    b.header(8);
    at(8);
    // A directory takes 2 + 12 * n + 4 bytes, so five entries starting at 8 end at 74, where the
    // first outside value goes.
    b.u16(5);
    // Six bytes, "Maker" and its zero, do not fit the four-byte value field, so the entry holds
    // offset 74; the next value then starts at 80.
    b.entry(271, 2, 6, 74);
    b.entryShort(274, 6);
    b.entry(282, 5, 1, 80);
    b.entry(34665, 4, 1, 88);
    b.entry(34853, 4, 1, 276);
    b.u32(342);
    at(74);
    b.text("Maker");
    b.u32(72).u32(1);
    at(88);
    // Ten entries end at 88 + 2 + 120 + 4 = 214. The outside values follow without gaps: 20 bytes
    // of text, then 8 bytes each at 234, 242 and 250.
    b.u16(10);
    b.entry(36867, 2, 20, 214);
    b.entry(33434, 5, 1, 234);
    b.entry(37380, 10, 1, 242);
    b.entryBytes(37121, 7, 4, {1, 2, 3, 0});
    b.entry(40965, 4, 1, 258);
    b.entry(50000, 12, 1, 250);
    // A float fills the value field exactly, so its bit pattern stands there in place of an
    // offset.
    b.entry(50001, 11, 1, std::bit_cast<uint32_t>(0.5f));
    // Written by hand because two shorts share the value field: entry() would emit them as one
    // 32-bit number and swap the pair in little-endian. 0xFFFE is -2 as a signed short.
    b.u16(50002).u16(8).u32(2).u16(0xFFFE).u16(3);
    b.entryBytes(50003, 6, 3, {0x80, 0x00, 0x7F});
    b.entryBytes(50004, 1, 2, {1, 255});
    b.u32(0);
    at(214);
    b.text("2024:01:01 10:00:00");
    b.u32(1).u32(200);
    b.u32(static_cast<uint32_t>(-1)).u32(3);
    const uint64_t gamma = std::bit_cast<uint64_t>(2.2);
    // High word first suits big-endian only. For little-endian the next line puts the low word at
    // 250 and the high word at 254, while patch32 orders the bytes within each word.
    b.u32(static_cast<uint32_t>(gamma >> 32)).u32(static_cast<uint32_t>(gamma));
    if (!bigEndian) b.patch32(250, static_cast<uint32_t>(gamma)), b.patch32(254, gamma >> 32);
    at(258);
    b.u16(1).entryBytes(1, 2, 4, {'R', '9', '8', 0}).u32(0);
    at(276);
    b.u16(3);
    b.entryBytes(0, 1, 4, {2, 3, 0, 0});
    b.entryBytes(1, 2, 2, {'N', 0});
    // Three rationals of 8 bytes fill 318 to 342, which is where the next-directory offset of ifd0
    // points.
    b.entry(2, 5, 3, 318);
    b.u32(0);
    at(318);
    b.u32(35).u32(1).u32(40).u32(1).u32(1234).u32(100);
    at(342);
    b.u16(3);
    b.entryShort(259, 6);
    b.entry(513, 4, 1, 384);
    b.entry(514, 4, 1, 16);
    b.u32(0);
    at(384);
    b.raw({0xFF, 0xD8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xFF, 0xD9});
    return b.bytes;
}

TEST(ExifReader, CameraBlockInBothByteOrders) {
    ExifData big = readBlock(sampleBlock(true));
    const ExifData little = readBlock(sampleBlock(false));
    // Both blocks share one layout, so even the pointer values must match.
    EXPECT_TRUE(sameExif(big, little));

    // Tags without a known name print as <unknown> and undefined bytes as <data>. The dump has no
    // section for the interop directory, which is why it is checked separately below.
    EXPECT_EQ(
        big.toString(),
        "ifd0\n\tMake: Maker\n\tOrientation: 6\n\tXResolution: 72/1\n\tExifOffset: 88\n"
        "\tGPSOffset: 276\n"
        "exif\n\tDateTimeOriginal: 2024:01:01 10:00:00\n\tExposureTime: 1/200\n"
        "\tExposureBiasValue: -1/3\n\tComponentsConfiguration: <data>\n"
        "\tInteroperabilityOffset: 258\n\t<unknown>: 2.2\n\t<unknown>: 0.5\n"
        "\t<unknown>: [-2, 3]\n\t<unknown>: [-128, 0, 127]\n\t<unknown>: [1, 255]\n"
        "gps\n\t<unknown>: [2, 3, 0, 0]\n\t<unknown>: N\n\t<unknown>: [35/1, 40/1, 1234/100]\n"
        "ifd1\n\tCompression: 6\n\tJPEGInterchangeFormat: 384\n"
        "\tJPEGInterchangeFormatLength: 16\n");
    // The interop directory that cameras point to from inside "exif".
    EXPECT_EQ(big["ifd0"].sub["exif"].sub.keys(), std::vector<std::string>{"interop"});
    EXPECT_EQ(big["ifd0"].sub["exif"].sub["interop"][1]->toString(), "R98");
    ASSERT_TRUE(big.thumbnail.has_value());
    EXPECT_EQ(big.thumbnail->size(), 16u);
    EXPECT_EQ(big.thumbnail->front(), 0xFF);
    EXPECT_EQ(big.thumbnail->back(), 0xD9);
}

TEST(ExifReader, WriteThenReadGivesTheSameModel) {
    for (const bool bigEndian : {true, false}) {
        const ExifData first = readBlock(sampleBlock(bigEndian));
        const auto written = writeBlock(first);
        // The written bytes must not depend on the byte order the model was read from.
        EXPECT_EQ(written, writeBlock(readBlock(sampleBlock(!bigEndian))));
        const ExifData second = readBlock(written);
        // Offsets move, so compare after giving the pointers their new values.
        ExifData expected = first;
        for (const char* tag : {"ifd0", "ifd1"}) {
            for (const int pointer : {34665, 34853, 513}) {
                // A directory yields null for a tag it lacks: ifd0 has the two sub-directory
                // pointers, ifd1 only 513. The thumbnail length in 514 needs no update because it
                // does not move.
                if (const IfdValue* v = second.find(tag)->operator[](pointer)) {
                    expected[tag].set(pointer, v->clone());
                }
            }
        }
        // This pointer sits one level deeper, where the loop above does not reach.
        expected["ifd0"].sub["exif"].set(
            40965, second.find("ifd0")->sub.find("exif")->operator[](40965)->clone());
        EXPECT_TRUE(sameExif(second, expected)) << second.toString();
        // The interop pointer was placed again: it locates the interop directory in the new block.
        EXPECT_EQ(
            second.find("ifd0")->sub.find("exif")->sub.find("interop")->operator[](1)->toString(),
            "R98");
        // One pass settles the layout: writing the reread model gives identical bytes.
        EXPECT_EQ(writeBlock(second), written);
    }
}

TEST(ExifReader, InputKeepsItsByteOrder) {
    for (const bool inputBigEndian : {true, false}) {
        for (const bool blockBigEndian : {true, false}) {
            const auto bytes = sampleBlock(blockBigEndian);
            InputBuffer in(bytes, inputBigEndian);
            ExifData exif;
            exif.read(in);
            EXPECT_EQ(in.bigEndian, inputBigEndian);
            // Shows that the block was really read; an early return would also leave the byte
            // order untouched.
            EXPECT_TRUE(exif.containsKey("ifd1"));
        }
    }
}

TEST(ExifReader, BadHeadersChangeNothing) {
    const std::vector<std::vector<uint8_t>> blocks = {
        {0x4D, 0x4D, 0x00, 0x2B, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0},
        {0x45, 0x45, 0x00, 0x2A, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0},
        {0x49, 0x49, 0x2A},
        {},
    };
    for (const auto& block : blocks) {
        ExifData exif;
        // The model starts with a directory and a thumbnail, so a read that clears anything before
        // it has checked the header is noticed.
        exif["ifd0"].set(274, IfdValueShort(6));
        exif.thumbnail = std::vector<uint8_t>{1, 2};
        const ExifData before = exif;
        InputBuffer in(block, false);
        exif.read(in);
        EXPECT_TRUE(sameExif(exif, before));
        // The first block is marked big-endian and fails only at the magic number, so the order
        // must be back to little-endian after that failure too.
        EXPECT_FALSE(in.bigEndian);
    }
}

TEST(ExifReader, ReadReplacesDirectoriesOfTheSameNameAndKeepsOthers) {
    ExifData exif;
    exif["ifd0"].set(1, IfdValueShort(1));
    exif["ifd5"].set(34665, IfdValueLong(88));  // an offset into some other block
    exif.thumbnail = std::vector<uint8_t>{1};
    const auto bytes = BlockBytes(true).header(8).u16(1).entryShort(274, 3).u32(0).bytes;
    InputBuffer in(bytes);
    exif.read(in);
    EXPECT_EQ(exif.keys(), (std::vector<std::string>{"ifd0", "ifd5"}));
    // The old tag 1 is gone: a directory of the same name is replaced as a whole, not merged.
    EXPECT_EQ(exif["ifd0"].keys(), std::vector<uint16_t>{274});
    EXPECT_TRUE(exif["ifd5"].sub.isEmpty());
    // A valid block without a thumbnail removes the old one, whereas a bad header leaves it in
    // place.
    EXPECT_FALSE(exif.thumbnail.has_value());
}

// A block whose first directory holds the given entry bytes and ends the chain.
std::vector<uint8_t> oneDirectory(const std::vector<std::vector<uint8_t>>& entries,
                                  const std::vector<uint8_t>& tail = {}) {
    BlockBytes b(true);
    b.header(8).u16(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) b.raw(e);
    // The tail starts at 14 + 12 * n, so entries can point into it: at 38 when there are two.
    b.u32(0).raw(tail);
    return b.bytes;
}

// The block is big-endian, so a single short belongs in the upper half of the value: 0x00060000
// stands for 6.
std::vector<uint8_t> entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    return BlockBytes(true).entry(tag, type, count, value).bytes;
}

// Directories of one entry, 18 bytes each, placed back to back and numbered from 1 by their
// orientation. The last one points to loopTo, where 0 ends the chain.
std::vector<uint8_t> chain(int directories, uint32_t loopTo = 0) {
    BlockBytes b(true);
    b.header(8);
    for (int i = 0; i < directories; ++i) {
        // The size is taken before this directory is appended, so adding 18 gives the position
        // just after it: 26 for the first.
        const uint32_t next = i + 1 < directories ? b.size() + 18 : loopTo;
        b.u16(1).entryShort(274, static_cast<uint16_t>(i + 1)).u32(next);
    }
    return b.bytes;
}

std::string chainDump(int directories) {
    std::string dump;
    for (int i = 0; i < directories; ++i) {
        dump += "ifd" + std::to_string(i) + "\n\tOrientation: " + std::to_string(i + 1) + "\n";
    }
    return dump;
}

TEST(ExifReader, MalformedBlocks) {
    const uint32_t directoryEnd = 8 + 2 + 12 * 2 + 4;  // a directory of two entries ends here
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string dump;
    };
    // A directory is dropped whole when its entries do not fit: the one at 26 claims three, which
    // need 36 bytes after the count, but only 30 follow. A single value is dropped alone: two
    // longs at 38 need 8 bytes and the tail has 4. A pointer that leads nowhere keeps its own
    // entry and adds no sub-directory. The 65-directory chain stops at the default limit of 64.
    const Case cases[] = {
        {"first offset 0", BlockBytes(true).header(0).fill(20).bytes, ""},
        {"first offset outside", BlockBytes(true).header(4000).fill(20).bytes, ""},
        {"one byte left for the count", BlockBytes(true).header(8).u8(1).bytes, ""},
        {"self loop", chain(1, 8), chainDump(1)},
        {"loop back to the first", chain(2, 8), chainDump(2)},
        {"65 directories", chain(65), chainDump(64)},
        {"count past the end ends the chain",
         BlockBytes(true).header(8).u16(1).entryShort(274, 1).u32(26).u16(3).fill(30).bytes,
         chainDump(1)},
        {"unknown type code in the middle",
         oneDirectory({entry(274, 3, 1, 0x00060000), entry(300, 14, 1, 0),
                       BlockBytes(true).entryBytes(271, 2, 3, {'a', 'b', 0}).bytes}),
         "ifd0\n\tOrientation: 6\n\tMake: ab\n"},
        {"value past the end, value inside the entry",
         oneDirectory({entry(279, 4, 2, directoryEnd), entry(258, 3, 2, 0x00080008)}, {0, 0, 0, 0}),
         "ifd0\n\tBitsPerSample: [8, 8]\n"},
        {"huge counts are dropped before reading",
         oneDirectory({entry(37500, 7, 0xFFFFFFFF, 8), entry(50000, 12, 0xFFFFFFFF, 8),
                       entry(274, 3, 1, 0x00010000)}),
         "ifd0\n\tOrientation: 1\n"},
        {"ifd fields of count 1 and 2", oneDirectory({entry(330, 13, 1, 64), entry(331, 13, 2, 8)}),
         "ifd0\n\t<unknown>: Ifd@64\n"},
        {"repeated tag keeps the first place and the last value",
         oneDirectory(
             {entry(274, 3, 1, 0x00030000), entry(271, 2, 1, 0), entry(274, 3, 1, 0x00060000)}),
         "ifd0\n\tOrientation: 6\n\tMake: \n"},
        {"truncated sub-directory is skipped",
         oneDirectory({entry(34665, 4, 1, directoryEnd), entry(274, 3, 1, 0x00010000)},
                      {0, 5, 1, 2}),
         "ifd0\n\tExifOffset: 38\n\tOrientation: 1\n"},
        {"sub-directory outside the block", oneDirectory({entry(34665, 4, 1, 0x7FFFFFFF)}),
         "ifd0\n\tExifOffset: 2147483647\n"},
        {"negative sub-directory offset",
         oneDirectory({entry(34665, 9, 1, static_cast<uint32_t>(-8))}), "ifd0\n\tExifOffset: -8\n"},
        {"pointer without elements", oneDirectory({entry(34665, 4, 0, 8)}),
         "ifd0\n\tExifOffset: []\n"},
    };
    for (const Case& c : cases) {
        const ExifData exif = readBlock(c.bytes);
        EXPECT_EQ(exif.toString(), c.dump) << c.name;
        EXPECT_FALSE(exif.thumbnail.has_value()) << c.name;
    }
}

TEST(ExifReader, BlockEndsWhereTheInputViewEnds) {
    // A sub-directory whose entry lies after the view (in the next segment of a file, say)
    // is skipped as one that lies past the data.
    const uint32_t directoryEnd = 8 + 2 + 12 * 2 + 4;
    // The tail is a complete directory of 18 bytes at 38. Reading the whole block first proves it
    // valid, so the later difference comes from the view alone.
    const auto bytes =
        oneDirectory({entry(34665, 4, 1, directoryEnd), entry(274, 3, 1, 0x00010000)},
                     BlockBytes(true).u16(1).entryShort(271, 7).u32(0).bytes);
    const ExifData whole = readBlock(bytes);
    EXPECT_EQ(whole.toString(), "ifd0\n\tExifOffset: 38\n\tOrientation: 1\nexif\n\tMake: 7\n");
    // The view ends at 40: the sub-directory's count is readable, its entry is not.
    InputBuffer cut(bytes, false, 0, directoryEnd + 2);
    ExifData exif;
    exif.read(cut);
    EXPECT_EQ(exif.toString(), "ifd0\n\tExifOffset: 38\n\tOrientation: 1\n");
}

TEST(ExifReader, ValueBytesAreCappedPerRead) {
    // 16 MiB − 4 bytes, then 8 bytes that would pass 16 MiB (dropped), then 4 inline bytes that
    // reach it exactly (taken).
    const uint32_t big = (16 << 20) - 4;
    std::vector<uint8_t> bytes =
        oneDirectory({entry(50000, 7, big, 64), entry(50001, 7, 8, 64), entry(50002, 7, 4, 0),
                      entry(274, 3, 1, 0x00080000)});
    // The directory ends at 62, so offset 64 is clear of it, and the block now ends exactly where
    // the first value does.
    bytes.resize(64 + big);
    ExifData exif = readBlock(bytes);
    // Dropped values do not count towards the cap, so the four inline bytes still fit after the
    // rejected eight. The orientation's two bytes then find no room, although they are stored
    // inline too.
    EXPECT_EQ(exif["ifd0"].keys(), (std::vector<uint16_t>{50000, 50002}));
    // The cap belongs to one read: the next read of the same block takes the same values.
    InputBuffer in(bytes);
    exif.read(in);
    EXPECT_EQ(exif["ifd0"].keys(), (std::vector<uint16_t>{50000, 50002}));
}

TEST(ExifReader, LimitsComeFromTheCaller) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ExifLimits limits;
        std::string dump;
    };
    // The values take 12, 8 and 2 bytes. With a cap of 14 the second would reach 20 and is
    // dropped, while the third brings the total to exactly 14.
    const std::vector<uint8_t> values = oneDirectory(
        {entry(50000, 7, 12, 64), entry(50001, 7, 8, 64), entry(274, 3, 1, 0x00080000)});
    // Each case sets one limit and leaves the other at its default. No limit is written as 0 for
    // directories and as -1 for value bytes; the chain of 70 passes the default of 64 to show it.
    const Case cases[] = {
        {"two directories", chain(5), {.maxDirectories = 2}, chainDump(2)},
        {"no directory limit", chain(70), {.maxDirectories = 0}, chainDump(70)},
        {"14 value bytes: the first value and the inline one",
         values,
         {.maxValueBytes = 14},
         "ifd0\n\t<unknown>: <data>\n\tOrientation: 8\n"},
        {"no value limit",
         values,
         {.maxValueBytes = -1},
         "ifd0\n\t<unknown>: <data>\n\t<unknown>: <data>\n\tOrientation: 8\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // The directory ends at 50, but its values start at 64 and reach 76, so the block is
        // padded to 80. Taking the maximum keeps the longer chains uncut.
        bytes.resize(std::max<size_t>(bytes.size(), 80));
        InputBuffer in(bytes);
        ExifData exif;
        exif.read(in, c.limits);
        EXPECT_EQ(exif.toString(), c.dump) << c.name;
    }
}

TEST(ExifReader, ThumbnailIsTakenOnlyWhenItLiesInsideTheBlock) {
    struct Case {
        const char* name;
        std::vector<uint8_t> offsetEntry;
        std::vector<uint8_t> lengthEntry;
        size_t blockSize;
        size_t thumbnail;  // 0: none
    };
    // Offset 200 plus length 1000 ends exactly at 1200, which is still inside; a block of 1100
    // bytes cuts it off. The negative offset needs the signed type 9, and a count of 0 gives a
    // field that has no number to read.
    const Case cases[] = {
        {"inside", entry(513, 4, 1, 200), entry(514, 4, 1, 1000), 1200, 1000},
        {"passes the end", entry(513, 4, 1, 200), entry(514, 4, 1, 1000), 1100, 0},
        {"zero length", entry(513, 4, 1, 200), entry(514, 4, 1, 0), 1200, 0},
        {"negative offset", entry(513, 9, 1, static_cast<uint32_t>(-10)), entry(514, 4, 1, 5), 1200,
         0},
        {"offset without elements", entry(513, 4, 0, 0), entry(514, 4, 1, 10), 1200, 0},
        {"length without elements", entry(513, 4, 1, 200), entry(514, 3, 0, 0), 1200, 0},
    };
    for (const Case& c : cases) {
        BlockBytes b(true);
        // The first directory spans 8 to 26, and ifd1 ends at 26 + 2 + 24 + 4 = 56, well before
        // the thumbnail at 200.
        b.header(8).u16(1).entryShort(274, 6).u32(26);
        b.u16(2).raw(c.offsetEntry).raw(c.lengthEntry).u32(0);
        // Each filler byte holds the low byte of its own position, so the first thumbnail byte
        // reveals the offset it was copied from.
        for (uint32_t i = b.size(); i < c.blockSize; ++i) b.u8(static_cast<uint8_t>(i));
        ExifData exif = readBlock(b.bytes);
        // A refused thumbnail does not cost the directory that describes it.
        EXPECT_EQ(exif.keys(), (std::vector<std::string>{"ifd0", "ifd1"})) << c.name;
        EXPECT_EQ(exif.thumbnail.has_value(), c.thumbnail > 0) << c.name;
        if (exif.thumbnail) {
            EXPECT_EQ(exif.thumbnail->size(), c.thumbnail);
            EXPECT_EQ(exif.thumbnail->front(), 200 % 256);
        }
    }
}

TEST(ExifReader, OrientationWithoutElementsIsAbsent) {
    ExifData exif = readBlock(oneDirectory({entry(274, 3, 0, 0)}));
    // The entry itself is kept with its zero elements; only the orientation lookup treats it as
    // absent, instead of reading a first element that does not exist.
    EXPECT_TRUE(exif["ifd0"].containsKey(274));
    EXPECT_EQ(exif["ifd0"].orientation(), std::nullopt);
}

}  // namespace
}  // namespace codec
