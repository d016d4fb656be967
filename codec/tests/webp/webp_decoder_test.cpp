/*
 * Builds small WebP files byte by byte and checks what the decoder makes of them. The helpers
 * nest: chunk() wraps the payloads that vp8x(), anim() and anmf() prepare, and riff() joins the
 * finished chunks into a file. The chunk-walk cases go through run(), which folds an image, an
 * empty result or an ImageException into one Outcome. Later tests also drive the decoder directly
 * to check frame selection, disposal and blending.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/webp_decoder.h"
#include "util/image_exception.h"

namespace codec {
namespace {

// A 1 x 1 lossless bitstream of the opaque pixel (0x10, 0x20, 0x30).
const std::vector<uint8_t> onePixel = {0x2f, 0x00, 0x00, 0x00, 0x00, 0x07, 0x50, 0x90, 0x42,
                                       0x14, 0xa6, 0xff, 0x81, 0x88, 0xe8, 0x7f, 0x00};

// Appends v with the lowest byte first, as RIFF stores numbers: 0xFF112233 becomes 33 22 11 FF.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put24(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The size field holds the payload length without the pad byte that keeps chunks on even offsets.
// The 17 bytes of onePixel thus give a size of 17 but a chunk of 4 + 4 + 17 + 1 = 26 bytes.
std::vector<uint8_t> chunk(const std::string& tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b(tag.begin(), tag.end());
    put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    if (payload.size() & 1) b.push_back(0);
    return b;
}

std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> body = {'W', 'E', 'B', 'P'};
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the WEBP tag and the chunks but not the 8 bytes before them, so
    // riff({}) is 12 bytes long and states 4.
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

std::vector<uint8_t> vp8x(uint8_t flags, uint32_t w, uint32_t h, uint32_t reserved = 0) {
    std::vector<uint8_t> p = {flags};
    put24(p, reserved);
    // Canvas sides are stored less one in 24 bits, so w and h must be at least 1: a 0 would wrap
    // to 0xFFFFFF.
    put24(p, w - 1);
    put24(p, h - 1);
    return chunk("VP8X", p);
}

std::vector<uint8_t> anim() {
    std::vector<uint8_t> p;
    put32(p, 0xFF112233);
    p.push_back(3);
    p.push_back(0);
    return chunk("ANIM", p);
}

std::vector<uint8_t> anmf(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint8_t flags,
                          const std::vector<uint8_t>& frameChunks) {
    std::vector<uint8_t> p;
    // Offsets are stored halved, so an odd x or y would lose its last bit; callers pass 0 or 2.
    put24(p, x / 2);
    put24(p, y / 2);
    put24(p, w - 1);
    put24(p, h - 1);
    put24(p, 50);
    p.push_back(flags);
    p.insert(p.end(), frameChunks.begin(), frameChunks.end());
    return chunk("ANMF", p);
}

// A default Outcome means that decode() returned no image and threw no ImageException, which is
// what the {} entries in the case table expect.
struct Outcome {
    bool image = false;
    int width = 0;
    int frames = 0;
    std::string error;
};

Outcome run(const std::vector<uint8_t>& file, int64_t maxPixels = Decoder::defaultMaxPixels) {
    Outcome o;
    try {
        WebPDecoder d(maxPixels);
        const auto image = d.decode(file);
        if (image) {
            o.image = true;
            o.width = image->width();
            o.frames = image->numFrames();
        }
    } catch (const ImageException& e) {
        o.error = e.message();
    }
    return o;
}

TEST(WebPDecoder, ChunkWalk) {
    const auto still = chunk("VP8L", onePixel);
    struct Case {
        std::string what;
        std::vector<uint8_t> file;
        Outcome expected;
    };
    // Three payload bytes force a pad byte; a walk that forgot it would read the next tag one byte
    // early and miss the bitstream.
    std::vector<uint8_t> padded = riff({chunk("ZZZZ", {1, 2, 3}), still});
    std::vector<uint8_t> trailing = riff({});
    // The RIFF size still says 4, so this bitstream lies beyond the stated end, yet the case
    // expects it to be found.
    trailing.insert(trailing.end(), still.begin(), still.end());
    // The expected width tells which source set the size: 1 is the still bitstream's own, 4 is the
    // VP8X canvas of an animation.
    std::vector<Case> cases = {
        {"header only", riff({}), {}},
        {"odd unknown chunk then the bitstream", padded, {true, 1, 1, ""}},
        {"chunks after the RIFF data", trailing, {true, 1, 1, ""}},
        {"VP8X reserved bits are ignored", riff({vp8x(0xC1, 1, 1, 7), still}), {true, 1, 1, ""}},
        {"animation flag without frames", riff({vp8x(0x02, 4, 4), anim(), still}), {}},
        {"ANIM with a still VP8X", riff({vp8x(0, 4, 4), anim()}), {}},
        {"ANIM without VP8X", riff({anim()}), {false, 0, 0, "Invalid image dimensions 0x0"}},
        {"ANMF smaller than its header",
         riff({vp8x(0x02, 4, 4), anim(), chunk("ANMF", std::vector<uint8_t>(9, 0))}),
         {}},
        {"two frames",
         riff({vp8x(0x02, 4, 4), anim(), anmf(0, 0, 1, 1, 0, still), anmf(2, 2, 1, 1, 0, still)}),
         {true, 4, 2, ""}},
        {"a frame whose rectangle differs from its bitstream is skipped",
         riff({vp8x(0x02, 4, 4), anim(), anmf(0, 0, 2, 1, 0, still), anmf(2, 2, 1, 1, 0, still)}),
         {true, 4, 1, ""}},
        {"nested frames are not followed",
         riff({vp8x(0x02, 4, 4), anim(), anmf(0, 0, 1, 1, 0, anmf(0, 0, 1, 1, 0, still))}),
         {}},
        {"a last chunk cut inside its payload",
         [&] {
             auto f = riff({still});
             f.insert(f.end(), {'X', 'M', 'P', ' ', 9, 0, 0, 0, 1});
             return f;
         }(),
         {true, 1, 1, ""}},
    };
    // Fewer bytes after the last chunk than a chunk header holds end the walk.
    for (size_t stray = 1; stray < 8; ++stray) {
        auto f = riff({still});
        f.insert(f.end(), stray, 'V');
        cases.push_back(
            {std::to_string(stray) + " stray bytes after the data", f, {true, 1, 1, ""}});
    }
    for (const Case& c : cases) {
        Outcome o = run(c.file);
        if (c.expected.error == "Invalid image data: ") o.error = o.error.substr(0, 20);
        EXPECT_EQ(o.image, c.expected.image) << c.what;
        EXPECT_EQ(o.width, c.expected.width) << c.what;
        EXPECT_EQ(o.frames, c.expected.frames) << c.what;
        EXPECT_EQ(o.error, c.expected.error) << c.what;
    }
}

TEST(WebPDecoder, LimitsAndFrames) {
    std::vector<std::vector<uint8_t>> chunks = {vp8x(0x02, 2000, 2000), anim()};
    // Each 1 x 1 frame is expected to count as a full canvas: 100 x 2000 x 2000 = 400,000,000 is
    // over the limit, while the rectangles add up to only 100 pixels.
    for (int i = 0; i < 100; ++i) chunks.push_back(anmf(0, 0, 1, 1, 0, chunk("VP8L", onePixel)));
    EXPECT_EQ(run(riff(chunks)).error, "Animation frames exceed the maximum of 268435456 pixels");
    EXPECT_EQ(run(riff({chunk("VP8L", onePixel)}), 0).width, 1);  // no limit

    // The decoder views the caller's bytes, which outlive it.
    const auto stillFile = riff({chunk("VP8L", onePixel)});
    WebPDecoder still;
    ASSERT_NE(still.startDecode(stillFile), nullptr);
    // A still image is expected to yield its one picture even for index 5; in the animation below
    // the same index yields nothing.
    const auto image = still.decodeFrame(5);
    ASSERT_TRUE(image.has_value());
    const auto px = image->toUint8List();
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 4),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));

    const auto animatedFile =
        riff({vp8x(0x02, 4, 4), anim(), anmf(0, 0, 1, 1, 0, chunk("VP8L", onePixel))});
    WebPDecoder animated;
    ASSERT_NE(animated.startDecode(animatedFile), nullptr);
    EXPECT_TRUE(animated.decodeFrame(0).has_value());
    EXPECT_FALSE(animated.decodeFrame(5).has_value());
}

TEST(WebPDecoder, DisposalAndBlending) {
    // Frame 1 at (2, 2) is disposed before frame 2 at (0, 0) is drawn without blending.
    const auto still = chunk("VP8L", onePixel);
    const auto file = riff(
        {vp8x(0x12, 4, 4), anim(), anmf(2, 2, 1, 1, 0x01, still), anmf(0, 0, 1, 1, 0x02, still)});
    WebPDecoder d;
    const auto image = d.decode(file);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->numFrames(), 2);
    EXPECT_EQ(image->loopCount(), 3);
    EXPECT_EQ(image->frameDuration(), 50);
    // Pixels take four bytes and rows lie rowStride() apart, so (2, 2) starts at 2 * rowStride() +
    // 8.
    const auto at = [](const Image& im, int x, int y) {
        const auto px = im.toUint8List();
        const size_t i = static_cast<size_t>(y) * im.rowStride() + static_cast<size_t>(x) * 4;
        return std::vector<uint8_t>(px.begin() + static_cast<long>(i),
                                    px.begin() + static_cast<long>(i) + 4);
    };
    const std::vector<uint8_t> pixel = {0x10, 0x20, 0x30, 0xFF};
    // Undrawn and disposed areas must come out transparent, not in the non-zero background colour
    // that anim() stores.
    const std::vector<uint8_t> clear = {0, 0, 0, 0};
    EXPECT_EQ(at(image->frame(0), 2, 2), pixel);
    EXPECT_EQ(at(image->frame(0), 0, 0), clear);
    EXPECT_EQ(at(image->frame(1), 2, 2), clear);
    EXPECT_EQ(at(image->frame(1), 0, 0), pixel);
}

}  // namespace
}  // namespace codec
