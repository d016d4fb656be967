/*
 * Checks the defaults of a fresh WebPInfo and how InternalWebPFrame::read() turns raw ANMF header
 * bytes, written by the local anmf(), into positions, sizes and flags.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "formats/webp/webp_frame.h"
#include "formats/webp/webp_info.h"

namespace codec {
namespace {

TEST(WebPInfo, NewRecordIsEmpty) {
    const WebPInfo info;
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    EXPECT_EQ(info.format, WebPFormat::undefined);
    EXPECT_TRUE(info.frames.empty());
    EXPECT_TRUE(info.exif.empty());
    EXPECT_FALSE(info.iccp.has_value());
    EXPECT_FALSE(info.alphaData.has_value());
    EXPECT_EQ(toString(WebPFormat::animated), "WebPFormat.animated");
}

std::vector<uint8_t> anmf(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t flags) {
    std::vector<uint8_t> b;
    for (uint32_t v : {x, y, w, h, 40u}) {
        for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    b.push_back(flags);
    b.push_back(0xAA);  // the frame's own data
    return b;
}

TEST(WebPFrame, ReadsTheAnmfHeader) {
    struct Case {
        uint32_t x, y, w, h;
        uint8_t flags;
        int64_t ex, ey, ew, eh;
        bool clear, blend;
    };
    // Offsets double and sides gain one: 5 gives x = 10 and 99 gives width 100. The last row takes
    // the 24-bit maximum, 0xFFFFFF * 2 = 0x1FFFFFE, and sets every flag bit but the two low ones,
    // which must change nothing.
    const std::vector<Case> cases = {
        {5, 7, 0, 0, 0x00, 10, 14, 1, 1, false, true},
        {0, 0, 99, 49, 0x01, 0, 0, 100, 50, true, true},
        {1, 2, 3, 4, 0x02, 2, 4, 4, 5, false, false},
        {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFC, 0x1FFFFFE, 0, 0x1000000, 1, false, true},
    };
    for (const Case& c : cases) {
        const auto bytes = anmf(c.x, c.y, c.w, c.h, c.flags);
        InputBuffer in(bytes);
        // The stated size is 20, so taking off the 16 header bytes leaves a frameSize of 4,
        // although the buffer holds a single data byte.
        const InternalWebPFrame f = InternalWebPFrame::read(in, 20);
        EXPECT_EQ(f.x, c.ex);
        EXPECT_EQ(f.y, c.ey);
        EXPECT_EQ(f.width, c.ew);
        EXPECT_EQ(f.height, c.eh);
        EXPECT_EQ(f.duration, 40);
        EXPECT_EQ(f.clearFrame, c.clear);
        EXPECT_EQ(f.blendFrame, c.blend);
        EXPECT_EQ(f.framePosition, 16);
        EXPECT_EQ(f.frameSize, 4);
    }
}

}  // namespace
}  // namespace codec
