// The lossy decoder's own rules: the frame tag, the pixel limit, the layout of the token
// partitions, damaged data, and the metadata attached to the image. Frames are the payload of a
// small file made by cwebp, or built here with a boolean encoder so that each header field can
// be chosen.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exif/exif_data.h"
#include "formats/guard_decode.h"
#include "formats/webp/vp8_tables.h"
#include "util/image_exception.h"
#include "webp/vp8_test_util.h"

namespace codec::test {
namespace {

// A 17 x 17 frame from `cwebp -q 60` (4 segments, normal filter level 14).
const Bytes kFrame17 = {
    0xd0, 0x04, 0x00, 0x9d, 0x01, 0x2a, 0x11, 0x00, 0x11, 0x00, 0x3e, 0xb5, 0x4e, 0x9e, 0x4b, 0xa7,
    0x24, 0x22, 0xa1, 0xa8, 0x0d, 0x50, 0xe0, 0x16, 0x89, 0x66, 0x00, 0x9d, 0x32, 0xe3, 0x70, 0x30,
    0xd8, 0x00, 0xba, 0x9e, 0x2a, 0x09, 0x6b, 0xfa, 0xee, 0xe6, 0x1e, 0xa6, 0xc9, 0xd2, 0x00, 0x00,
    0xfe, 0xe7, 0x41, 0x85, 0xc9, 0xe9, 0xca, 0x44, 0x2b, 0xe7, 0xf5, 0x36, 0x93, 0x2e, 0x51, 0x84,
    0x72, 0x3f, 0x1d, 0xbd, 0xe2, 0x01, 0xa5, 0x5f, 0x79, 0x89, 0x70, 0x2d, 0x77, 0x04, 0xaf, 0x73,
    0x96, 0xdb, 0xa2, 0xa2, 0x81, 0x1d, 0xb3, 0x17, 0x7c, 0x4f, 0x84, 0xc1, 0x36, 0x19, 0xff, 0xba,
    0x05, 0xd6, 0x03, 0xeb, 0xad, 0x75, 0x7e, 0xea, 0xb2, 0xc9, 0xb8, 0xbd, 0xfc, 0xfd, 0x48, 0x03,
    0xaa, 0xb1, 0xcb, 0x74, 0x9c, 0x9c, 0x47, 0xd7, 0x7c, 0x89, 0x06, 0x59, 0xcc, 0x5f, 0x5b, 0xa8,
    0x4b, 0x24, 0xbe, 0x36, 0x48, 0x80, 0x58, 0x43, 0x80, 0xc5, 0x6e, 0x1d, 0x6c, 0x23, 0xbd, 0x79,
    0x2e, 0xa0, 0xd6, 0x9e, 0xc7, 0x5f, 0xd6, 0xd0, 0x11, 0x23, 0xa2, 0x3c, 0xbf, 0xe5, 0xf1, 0x7a,
    0x33, 0xf3, 0xc7, 0x20, 0x00, 0x00};

// The boolean encoder of the format, to write first partitions field by field.
class BoolEncoder {
  public:
    void putBit(int prob, int bit) {
        const uint32_t split = 1 + (((range_ - 1) * static_cast<uint32_t>(prob)) >> 8);
        if (bit) {
            bottom_ += split;
            range_ -= split;
        } else {
            range_ = split;
        }
        while (range_ < 128) {
            range_ <<= 1;
            if (bottom_ & (1u << 31)) carry();
            bottom_ <<= 1;
            if (--bitCount_ == 0) {
                out_.push_back(static_cast<uint8_t>(bottom_ >> 24));
                bottom_ &= (1u << 24) - 1;
                bitCount_ = 8;
            }
        }
    }
    void putValue(uint32_t v, int bits) {
        while (bits-- > 0) putBit(128, (v >> bits) & 1);
    }
    // Pads with zeros so that every bit written reaches the output.
    Bytes finish() {
        for (int i = 0; i < 64; ++i) putBit(128, 0);
        return out_;
    }

  private:
    void carry() {
        for (size_t i = out_.size(); i-- > 0;) {
            if (++out_[i] != 0) break;
        }
    }

    Bytes out_;
    uint32_t range_ = 255;
    uint32_t bottom_ = 0;
    int bitCount_ = 24;
};

// A 16 x 16 key frame without filter, segments or coefficient updates, one whole-block DC
// macroblock, `log2Parts` token partitions; `afterFirst` follows the first partition.
Bytes buildFrame(int log2Parts, const Bytes& afterFirst,
                 std::optional<uint32_t> partitionLength = std::nullopt) {
    BoolEncoder e;
    e.putValue(0, 2);          // colour space, clamping
    e.putValue(0, 1);          // no segments
    e.putValue(0, 1 + 6 + 3);  // normal filter, level 0, sharpness 0
    e.putValue(0, 1);          // no filter deltas
    e.putValue(static_cast<uint32_t>(log2Parts), 2);
    e.putValue(10, 7);  // base quantiser
    e.putValue(0, 5);   // no quantiser deltas
    e.putValue(0, 1);   // refresh probabilities
    for (const auto& type : kCoeffUpdateProbs) {
        for (const auto& band : type) {
            for (const auto& context : band) {
                for (uint8_t p : context) e.putBit(p, 0);  // no update
            }
        }
    }
    e.putValue(0, 1);  // no skip probability
    e.putBit(145, 1);  // whole-block luma
    e.putBit(156, 0);
    e.putBit(163, 0);  // DC
    e.putBit(142, 0);  // chroma DC
    const Bytes first = e.finish();
    const uint32_t length = partitionLength.value_or(static_cast<uint32_t>(first.size()));
    const uint32_t tag = 0 | (0 << 1) | (1 << 4) | (length << 5);
    Bytes frame = {static_cast<uint8_t>(tag),
                   static_cast<uint8_t>(tag >> 8),
                   static_cast<uint8_t>(tag >> 16),
                   0x9d,
                   0x01,
                   0x2a,
                   16,
                   0,
                   16,
                   0};
    frame.insert(frame.end(), first.begin(), first.end());
    frame.insert(frame.end(), afterFirst.begin(), afterFirst.end());
    return frame;
}

// A size table of 3-byte sizes followed by `data` bytes of zeros.
Bytes partitions(const std::vector<uint32_t>& sizes, size_t data) {
    Bytes out;
    for (uint32_t s : sizes) {
        out.push_back(static_cast<uint8_t>(s));
        out.push_back(static_cast<uint8_t>(s >> 8));
        out.push_back(static_cast<uint8_t>(s >> 16));
    }
    out.resize(out.size() + data, 0);
    return out;
}

TEST(VP8, FrameTag) {
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool accepted;
        int64_t width;
    };
    const Case cases[] = {
        {"as made", [](Bytes&) {}, true, 17},
        {"not a key frame", [](Bytes& b) { b[0] |= 1; }, false, 0},
        {"version 3", [](Bytes& b) { b[0] = static_cast<uint8_t>((b[0] & ~0x0e) | (3 << 1)); },
         true, 17},
        {"version 4", [](Bytes& b) { b[0] = static_cast<uint8_t>((b[0] & ~0x0e) | (4 << 1)); },
         false, 0},
        {"not shown", [](Bytes& b) { b[0] &= ~0x10; }, false, 0},
        {"start code", [](Bytes& b) { b[4] = 0x02; }, false, 0},
        // Scale bits 01 over width 400: the scale is ignored.
        {"scaled width", [](Bytes& b) { b[6] = 0x90, b[7] = 0x41; }, true, 400},
    };
    for (const Case& c : cases) {
        Bytes frame = kFrame17;
        c.change(frame);
        WebPInfo info;
        VP8 vp8(InputBuffer(frame), info);
        EXPECT_EQ(vp8.decodeHeader(), c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(info.width, c.width) << c.name;
        } else {
            EXPECT_FALSE(decodeLossy({frame, std::nullopt})) << c.name;
        }
    }
}

TEST(VP8, DecodesOpaqueRgba) {
    const std::optional<VP8Planes> planes = decodeLossy({kFrame17, std::nullopt});
    ASSERT_TRUE(planes);
    const Image& image = planes->rgba;
    EXPECT_EQ(image.width(), 17);
    EXPECT_EQ(image.height(), 17);
    EXPECT_EQ(image.numChannels(), 4);
    const std::span<const uint8_t> px = image.toUint8List();
    for (size_t i = 3; i < px.size(); i += 4) ASSERT_EQ(px[i], 255) << i;
}

TEST(VP8, PixelLimitBeforeAllocation) {
    struct Case {
        int64_t maxPixels;
        int width;
        const char* error;  // nullptr: decodes
    };
    const Case cases[] = {
        {289, 17, nullptr},
        {288, 17, "Image dimensions 17x17 exceed the maximum of 288 pixels"},
        {0, 17, nullptr},
        {DecodeLimits::defaultMaxPixels, 0, "Invalid image dimensions 0x17"},
    };
    for (const Case& c : cases) {
        Bytes frame = kFrame17;
        frame[6] = static_cast<uint8_t>(c.width);
        if (!c.error) {
            EXPECT_TRUE(decodeLossy({frame, std::nullopt}, c.maxPixels)) << c.maxPixels;
            continue;
        }
        try {
            decodeLossy({frame, std::nullopt}, c.maxPixels);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const ImageException& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
}

TEST(VP8, TokenPartitionLayout) {
    struct Case {
        const char* name;
        Bytes frame;
        bool decodes;
    };
    const Case cases[] = {
        {"one partition", buildFrame(0, partitions({}, 64)), true},
        {"one partition, no bytes", buildFrame(0, {}), false},
        // A byte that runs out within the one zero byte supplied after it.
        {"one byte of token data", buildFrame(0, partitions({}, 1)), true},
        {"four partitions", buildFrame(2, partitions({20, 20, 20}, 80)), true},
        {"eight partitions", buildFrame(3, partitions({9, 9, 9, 9, 9, 9, 9}, 72)), true},
        {"size table cut short", buildFrame(2, partitions({}, 8)), false},
        // The first size runs past the data: cut to what remains, the last partition is empty.
        {"oversized partition", buildFrame(2, partitions({1000, 0, 0}, 50)), false},
        {"size beyond 2^24 - 1 total",
         buildFrame(
             3,
             partitions({0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff, 0xffffff}, 8)),
         false},
        {"first partition longer than the data", buildFrame(0, partitions({}, 64), 100000), false},
    };
    for (const Case& c : cases) {
        const std::optional<VP8Planes> planes = decodeLossy({c.frame, std::nullopt});
        EXPECT_EQ(planes.has_value(), c.decodes) << c.name;
        if (!planes) continue;
        // No coefficients: every sample is the DC prediction without neighbours.
        for (uint8_t y : planes->y) ASSERT_EQ(y, 128) << c.name;
        for (uint8_t u : planes->u) ASSERT_EQ(u, 128) << c.name;
    }
}

TEST(VP8, DamagedDataFailsCleanly) {
    // Every cut of the frame and every single-byte change of its first 40 bytes: an image, no
    // image, or an ImageException.
    for (size_t length = 0; length <= kFrame17.size(); ++length) {
        const Bytes cut(kFrame17.begin(), kFrame17.begin() + static_cast<ptrdiff_t>(length));
        try {
            decodeLossy({cut, std::nullopt});
        } catch (const ImageException&) {
        }
    }
    for (size_t at = 0; at < 40; ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes changed = kFrame17;
            changed[at] ^= static_cast<uint8_t>(1 << bit);
            try {
                decodeLossy({changed, std::nullopt});
            } catch (const ImageException&) {
            }
        }
    }
}

TEST(VP8, PartitionRunningOutFailsWithAnError) {
    // One byte of ones as token data: large values that need more than the zero byte
    // supplied after it.
    const Bytes frame = buildFrame(0, {0xff});
    EXPECT_THROW(decodeLossy({frame, std::nullopt}), ImageException);
}

TEST(VP8, AttachesIccAndExif) {
    WebPInfo info;
    info.iccp = Bytes{1, 2, 3};
    // A little-endian TIFF block with one entry: orientation 6.
    const Bytes exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3,
                        0,   1,   0,  0, 0, 6, 0, 0, 0, 0, 0,    0,    0};
    info.exif.assign(exif.begin(), exif.end());
    const std::optional<Image> image = guardDecode([&] {
        VP8 vp8(InputBuffer(kFrame17), info);
        return vp8.decode();
    });
    ASSERT_TRUE(image);
    ASSERT_NE(image->iccp(), nullptr);
    EXPECT_EQ(image->iccp()->name(), "ICC_PROFILE");
    EXPECT_EQ(image->iccp()->compression(), IccProfileCompression::none);
    EXPECT_EQ(image->iccp()->data(), (Bytes{1, 2, 3}));
    ASSERT_TRUE(image->hasExif());
    EXPECT_NE(image->exif().toString().find("Orientation: 6"), std::string::npos)
        << image->exif().toString();
}

}  // namespace
}  // namespace codec::test
