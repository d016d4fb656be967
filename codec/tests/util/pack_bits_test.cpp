/*
 * Runs unpackBits over small hand-made streams in its two modes. Each row gives an input, an
 * output size and a count, and the loop decodes into a zeroed buffer and compares all of it, so a
 * byte that should stay unwritten must still be 0. Strict mode stops at the count and throws when
 * either buffer ends too early, while clipped mode cuts runs short instead.
 */
#include "util/pack_bits.h"

#include <gtest/gtest.h>

#include <vector>

#include "util/image_exception.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

struct Case {
    const char* name;
    Bytes in;
    size_t outSize;
    // The count at which strict mode stops; the clipped rows pass 0 and still get their output.
    size_t want;
    Bytes expected;  // the whole output buffer
};

TEST(PackBits, StrictDecodesUntilTheCount) {
    const Case cases[] = {
        {"worked example",
         {0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A},
         6,
         6,
         {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A}},
        {"-128 before it is a no-op",
         {0x80, 0xFE, 0xAA, 0x02, 0x80, 0x00, 0x2A},
         6,
         6,
         {0xAA, 0xAA, 0xAA, 0x80, 0x00, 0x2A}},
        {"a run is written whole past the count",
         {0xFD, 0x07, 0x00, 0x09},
         6,
         2,
         {7, 7, 7, 7, 0, 0}},
        {"stops at the count without reading on", {0x00, 0x05, 0xFF}, 3, 1, {5, 0, 0}},
        {"-127 repeats 128 times", {0x81, 0x01}, 128, 128, Bytes(128, 1)},
    };
    for (const Case& c : cases) {
        Bytes out(c.outSize, 0);
        unpackBits(c.in, out, c.want, PackBitsMode::strict);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(PackBits, StrictFailsPastEitherEnd) {
    const Case cases[] = {
        {"input ends before the count", {0x00, 0x01}, 4, 4, {}},
        {"literal run cut short", {0x03, 0x01, 0x02}, 4, 4, {}},
        {"repeat without its byte", {0xFE}, 4, 4, {}},
        {"repeat past the output", {0xF0, 0x01}, 4, 4, {}},
        {"literal past the output", {0x04, 1, 2, 3, 4, 5}, 4, 4, {}},
    };
    // Only the throw is checked, so these rows leave the expected bytes empty.
    for (const Case& c : cases) {
        Bytes out(c.outSize, 0);
        EXPECT_THROW(unpackBits(c.in, out, c.want, PackBitsMode::strict), ImageException) << c.name;
    }
}

TEST(PackBits, ClippedCutsRunsAndTakes128AsARepeat) {
    const Case cases[] = {
        {"repeat", {0xFE, 0x07}, 3, 0, {7, 7, 7}},
        {"literal", {0x02, 0x0A, 0x0B, 0x0C}, 3, 0, {10, 11, 12}},
        {"-128 writes 129 copies",
         {0x80, 0x09},
         130,
         0,
         [] {
             // The header 0x80 gives 1 + 128 = 129 copies, so the last of the 130 bytes stays 0.
             Bytes b(130, 9);
             b[129] = 0;
             return b;
         }()},
        {"-128 cut at the output's end", {0x80, 0x09}, 5, 0, Bytes(5, 9)},
        {"a trailing repeat header stops", {0x00, 0x04, 0x80}, 3, 0, {4, 0, 0}},
        {"literal cut at the input's end", {0x05, 0x01, 0x02}, 4, 0, {1, 2, 0, 0}},
        {"literal cut at the output; input read on", {0x02, 1, 2, 3, 0xFF, 9}, 2, 0, {1, 2}},
    };
    for (const Case& c : cases) {
        Bytes out(c.outSize, 0);
        unpackBits(c.in, out, c.want, PackBitsMode::clipped);
        EXPECT_EQ(out, c.expected) << c.name;
    }
    // Both runs take 2 input bytes and they write 3 + 1 bytes, so 4 is the input used as well as
    // the output filled.
    Bytes out(4, 0);
    EXPECT_EQ(unpackBits(Bytes{0xFE, 0x07, 0x00, 0x01}, out, 0, PackBitsMode::clipped), 4u);
}

}  // namespace
}  // namespace codec
