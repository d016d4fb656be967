/*
 * Feeds raw sample rows to a row writer and compares the image bytes it leaves behind, covering
 * placement, packed samples, 16-bit byte order, colour keys and refused writes. A writer is bound
 * to one image and one description of the incoming samples. Each write then takes a row, its
 * number, a pixel count and a placement that maps them to image columns and rows.
 */
#include "image/row_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// The storage's bytes of every row, for comparison.
Bytes storage(const ImageData& data) {
    Bytes out;
    for (int y = 0; y < data.height(); ++y) {
        const uint8_t* r = data.row(y);
        // Whole strides are copied, so the spare bits at the end of a packed row are compared too.
        out.insert(out.end(), r, r + data.rowStride());
    }
    return out;
}

TEST(RowWriter, PlacesPixelsByColumnAndRowSteps) {
    struct Case {
        const char* name;
        // Sample i of row j lands at column x0 + i * dx and row y0 + j * dy. With y0 = 1 and dy =
        // -1, row 0 goes to the bottom line and row 1 to the top.
        RowPlacement at;
        Bytes expected;  // 3 x 2 one-channel image after rows {1,2,3} then {4,5,6}
    };
    const Case cases[] = {
        {"in order", {}, {1, 2, 3, 4, 5, 6}},
        {"bottom up", {.y0 = 1, .dy = -1}, {4, 5, 6, 1, 2, 3}},
        {"right to left", {.x0 = 2, .dx = -1}, {3, 2, 1, 6, 5, 4}},
        {"both", {.x0 = 2, .dx = -1, .y0 = 1, .dy = -1}, {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        ImageDataUint8 data(3, 2, 1);
        RowWriter writer(data, {.bitDepth = 8, .channels = 1});
        const Bytes rows[] = {{1, 2, 3}, {4, 5, 6}};
        for (int j = 0; j < 2; ++j) writer.write(rows[j].data(), j, 3, c.at);
        EXPECT_EQ(storage(data), c.expected) << c.name;
    }
}

TEST(RowWriter, SubByteSamplesPackMostSignificantFirst) {
    struct Case {
        int depth;
        int width;
        RowPlacement at;
        // Counts the pixels in the incoming row, not the columns they span: the 2-bit case spreads
        // 2 pixels over 4 columns.
        int64_t count;
        Bytes row;
        Bytes expected;
    };
    // In the 2-bit case the samples 3 and 1 go to columns 1 and 3, and the skipped columns stay 0:
    // 00 11 00 01. In the 4-bit case 1, 2, 3 arrive in reverse, so the nibbles read 3, 2, 1 and
    // then a cleared one.
    const Case cases[] = {
        // A whole row is copied; the spare low bits are cleared.
        {1, 5, {}, 5, {0b10110111}, {0b10110000}},
        // Every second column from 1: columns 1, 3 of a 2-bit row.
        {2, 4, {.x0 = 1, .dx = 2}, 2, {0b11010000}, {0b00110001}},
        // 4 bits right to left.
        {4, 3, {.x0 = 2, .dx = -1}, 3, {0x12, 0x30}, {0x32, 0x10}},
    };
    for (const Case& c : cases) {
        const Format f = c.depth == 1   ? Format::uint1
                         : c.depth == 2 ? Format::uint2
                                        : Format::uint4;
        ImageData data(f, c.width, 1, 1);
        RowWriter writer(data, {.bitDepth = c.depth, .channels = 1});
        writer.write(c.row.data(), 0, c.count, c.at);
        EXPECT_EQ(storage(data), c.expected) << "depth " << c.depth;
    }
}

TEST(RowWriter, SixteenBitOrderAndKeys) {
    {
        ImageDataUint16 data(2, 1, 1);
        RowWriter big(data, {.bitDepth = 16, .channels = 1, .bigEndian = true});
        const Bytes row = {0x12, 0x34, 0xAB, 0xCD};
        big.write(row.data(), 0, 2, {});
        EXPECT_EQ(data.dataAs<uint16_t>()[0], 0x1234);
        EXPECT_EQ(data.dataAs<uint16_t>()[1], 0xABCD);
        // The same bytes written over the same image now read low byte first, so 0x12, 0x34
        // becomes 0x3412.
        RowWriter little(data, {.bitDepth = 16, .channels = 1, .bigEndian = false});
        little.write(row.data(), 0, 2, {});
        EXPECT_EQ(data.dataAs<uint16_t>()[0], 0x3412);
        EXPECT_EQ(data.dataAs<uint16_t>()[1], 0xCDAB);
    }
    {
        ImageDataUint8 data(2, 1, 4);
        // The image has one channel more than the rows, and the key fills it: alpha is 0 where all
        // three samples match and 255 otherwise. The second pixel differs only in blue and stays
        // opaque.
        RowWriter writer(data, {.bitDepth = 8, .channels = 3, .key = {{1, 2, 3}}});
        const Bytes row = {1, 2, 3, 1, 2, 4};
        writer.write(row.data(), 0, 2, {});
        EXPECT_EQ(storage(data), (Bytes{1, 2, 3, 0, 1, 2, 4, 255}));
    }
    {
        ImageDataUint16 data(2, 1, 4);
        // Grey is repeated into r, g and b, and only the first key value is compared with it. The
        // samples are read high byte first without bigEndian being set.
        RowWriter writer(data, {.bitDepth = 16, .channels = 1, .key = {{0x0102, 0, 0}}});
        const Bytes row = {0x01, 0x02, 0x01, 0x03};
        writer.write(row.data(), 0, 2, {});
        const uint16_t* px = data.dataAs<uint16_t>();
        EXPECT_EQ(
            std::vector<uint16_t>(px, px + 8),
            (std::vector<uint16_t>{0x0102, 0x0102, 0x0102, 0, 0x0103, 0x0103, 0x0103, 65535}));
    }
}

TEST(RowWriter, RejectsWritesOutsideTheImage) {
    ImageDataUint8 data(3, 2, 1);
    RowWriter writer(data, {.bitDepth = 8, .channels = 1});
    // Longer than any count used below, so the image bounds are what refuses each write.
    const Bytes row(8, 0);
    EXPECT_THROW(writer.write(row.data(), 2, 3, {}), std::out_of_range);
    EXPECT_THROW(writer.write(row.data(), 0, 4, {}), std::out_of_range);
    // Starts inside the image but steps to columns 1, 0 and -1, so the last pixel is checked as
    // well as the first.
    EXPECT_THROW(writer.write(row.data(), 0, 3, {.x0 = 1, .dx = -1}), std::out_of_range);
    EXPECT_THROW(writer.write(row.data(), 0, 1, {.x0 = 3}), std::out_of_range);
    // Three channels do not fit a one-channel image, and this is refused on construction, before
    // any row is written.
    EXPECT_THROW(RowWriter(data, {.bitDepth = 8, .channels = 3}), std::logic_error);
}

}  // namespace
}  // namespace codec
