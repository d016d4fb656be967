#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/tiff/tiff_fax_decoder.h"
#include "tiff/fax_bits.h"
#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;
using test::faxBits;
using test::faxRow;
using test::faxRun;

const std::string kEol = "000000000001";

Bytes reversedBits(Bytes bytes) {
    for (auto& b : bytes) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((b >> i) & 1) << (7 - i));
        b = r;
    }
    return bytes;
}

struct Strip {
    Bytes rows;
    std::string error;  // the message of the failure that ended the strip, empty for none
};

Strip decodeStrip(FaxCoding coding, const Bytes& data, int64_t width, int64_t height,
                  int64_t t4Options = 0, int64_t fillOrder = 1) {
    Strip strip{Bytes(static_cast<size_t>((width + 7) / 8 * height), 0), ""};
    TiffFaxDecoder fax(fillOrder, width);
    try {
        switch (coding) {
            case FaxCoding::modifiedHuffman:
                fax.decode1D(strip.rows, data, height);
                break;
            case FaxCoding::t4:
                fax.decode2D(strip.rows, data, height, t4Options);
                break;
            case FaxCoding::t6:
                fax.decodeT6(strip.rows, data, height, 0);
                break;
        }
    } catch (const ImageException& e) {
        strip.error = e.what();
    }
    return strip;
}

TEST(TiffFax, StripsAndTheirFailures) {
    // Width 4: W1 B2 W1 and W0 B4.
    const std::string row0 = faxRow({1, 2, 1});
    const std::string row1 = faxRow({0, 4});
    const Bytes rows = {0x60, 0xF0};
    // Width 9, alternating at every pixel: as many changes as the lists can hold.
    const std::string alternating = faxRow({0, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    const Bytes twoByteRows = {0xAA, 0x80, 0xAA, 0x80};
    const Bytes mh = faxBits(row0 + "00" + row1);
    struct Case {
        const char* name;
        FaxCoding coding;
        int64_t width;
        int64_t height;
        int64_t t4Options;
        int64_t fillOrder;
        Bytes data;
        Bytes expected;
        std::string error;
    };
    using enum FaxCoding;
    const Case cases[] = {
        {"T.6 white rows are one bit each", t6, 13, 5, 0, 1, faxBits("11111"), Bytes(10), ""},
        // Row 0 ends at bit 14; row 1 starts on the next byte.
        {"modified Huffman rows start on a byte", modifiedHuffman, 4, 2, 0, 1, mh, rows, ""},
        {"fill order 2", modifiedHuffman, 4, 2, 0, 2, reversedBits(mh), rows, ""},
        {"fill order 3", modifiedHuffman, 4, 2, 0, 3, mh, Bytes(2), "TIFFFaxDecoder7"},
        {"T.4 one-dimensional", t4, 4, 2, 0, 1, faxBits(kEol + row0 + kEol + row1), rows, ""},
        {"T.4 two-dimensional",
         t4,
         4,
         2,
         1,
         1,
         faxBits(kEol + "1" + row0 + kEol + "0" + "111"),
         {0x60, 0x60},
         ""},
        {"T.4 first row announced two-dimensional", t4, 4, 2, 1, 1,
         faxBits(kEol + "0" + "111" + kEol + "0" + "111"), Bytes(2), "TIFFFaxDecoder3"},
        // Row 0 ends 2 bits before a byte boundary: the end-of-line that follows needs a whole
        // zero byte more; a further zero byte is fill as well.
        {"T.4 fill bits", t4, 4, 2, 4, 1,
         faxBits("0000" + kEol + row0 + "00" + "00000000" + "00000000" + "00000001" + row1), rows,
         ""},
        // Writers pad rows to a byte without announcing it: the fill is taken all the same.
        {"T.4 fill bits without the option", t4, 4, 2, 0, 1,
         faxBits("0000" + kEol + row0 + "00" + "00000000" + "00000001" + row1), rows, ""},
        {"T.4 fill before a two-dimensional row without the option",
         t4,
         4,
         2,
         1,
         1,
         faxBits(kEol + "1" + row0 + "0000" + kEol + "0" + "111"),
         {0x60, 0x60},
         ""},
        {"T.4 fill byte other than 0",
         t4,
         4,
         2,
         4,
         1,
         faxBits("0000" + kEol + row0 + "00" + "00000010" + "00000001" + row1),
         {0x60, 0x00},
         "TIFFFaxDecoder8"},
        {"T.4 end-of-line missing", t4, 4, 2, 0, 1, faxBits(row0), Bytes(2), "TIFFFaxDecoder6"},
        {"T.4 extension code",
         t4,
         4,
         2,
         1,
         1,
         faxBits(kEol + "1" + row0 + kEol + "0" + "0000001111"),
         {0x60, 0x00},
         "TIFFFaxDecoder4"},
        {"T.6 seven 0 bits", t6, 8, 2, 0, 1, faxBits("1" + std::string("0000000")), Bytes(2),
         "TIFFFaxDecoder5 10"},
        {"T.6 extension other than uncompressed mode", t6, 8, 1, 0, 1, faxBits("0000001110"),
         Bytes(1), "TIFFFaxDecoder5"},
        {"no white code word", modifiedHuffman, 4, 1, 0, 1,
         faxBits("000000000000"
                 "1"),
         Bytes(1), "TIFFFaxDecoder0"},
        {"end-of-line in a white run", modifiedHuffman, 4, 1, 0, 1, faxBits(kEol), Bytes(1),
         "TIFFFaxDecoder1"},
        {"end-of-line in a black run", modifiedHuffman, 4, 1, 0, 1, faxBits(faxRun(true, 0) + kEol),
         Bytes(1), "TIFFFaxDecoder2"},
        // Eight 1 bits are eight rows; the ninth would begin past the data.
        {"data ends before the rows", t6, 8, 9, 0, 1, faxBits("11111111"), Bytes(9),
         "TIFF fax data ends inside the strip's rows"},
        // The last code word ends with the data; only the look-ahead is missing.
        {"code word at the end of the data", modifiedHuffman, 4, 1, 0, 1, faxBits(faxRun(true, 4)),
         Bytes(1), ""},
        {"row alternating at every pixel", t4, 9, 2, 1, 1,
         faxBits(kEol + "1" + alternating + kEol + "0" + "1111111111"), twoByteRows, ""},
        {"T.6 row alternating at every pixel", t6, 9, 2, 0, 1,
         // Horizontal mode for each pair of runs, then vertical mode 0 at every change.
         faxBits("001" + faxRun(true, 0) + faxRun(false, 1) +
                 std::string("001" + faxRun(true, 1) + faxRun(false, 1)) + "001" + faxRun(true, 1) +
                 faxRun(false, 1) + "001" + faxRun(true, 1) + faxRun(false, 1) + "001" +
                 faxRun(true, 1) + faxRun(false, 1) + "1111111111"),
         twoByteRows, ""},
        // VL3 then VR3 takes the black run to pixel 11 of 8: pixels 8 to 10 would be row 1's.
        {"a run past the row stays in it",
         t6,
         8,
         2,
         0,
         1,
         faxBits("0000010"
                 "0000011"
                 "11"),
         {0x07, 0x07},
         ""},
        // 1 | 01 | 000001 | 0000001 0: black, white and black, five white, exit to white;
        // row 1 repeats row 0 by vertical mode 0 at each of its changes.
        {"T.6 uncompressed mode",
         t6,
         8,
         2,
         0,
         1,
         faxBits("0000001111"
                 "1"
                 "01"
                 "000001"
                 "0000001"
                 "0"
                 "11111"),
         {0xA0, 0xA0},
         ""},
        // Runs of length 0 end more runs than the row has pixels.
        {"runs of length 0", modifiedHuffman, 4, 1, 0, 1, faxBits(faxRow({0, 0, 0, 0, 0, 0, 0, 0})),
         Bytes(1), "TIFF fax row with more colour changes than pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Strip strip =
            decodeStrip(c.coding, c.data, c.width, c.height, c.t4Options, c.fillOrder);
        EXPECT_EQ(strip.rows, c.expected);
        EXPECT_EQ(strip.error, c.error);
    }
}

TEST(TiffFax, EveryRunLength) {
    // A white run of every length up to 2600 and the black run that completes the row, one row
    // each: every terminating, make-up and extended make-up code of both colours.
    constexpr int kWidth = 2600;
    for (int white = 0; white <= kWidth; ++white) {
        const Strip strip = decodeStrip(FaxCoding::modifiedHuffman,
                                        faxBits(faxRow({white, kWidth - white})), kWidth, 1);
        ASSERT_EQ(strip.error, "") << white;
        Bytes expected((kWidth + 7) / 8, 0);
        for (int x = white; x < kWidth; ++x)
            expected[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        ASSERT_EQ(strip.rows, expected) << white;
    }
}

}  // namespace
}  // namespace codec
