// The encoder's output pinned down: every file of a set of pictures at a table of qualities is
// hashed and compared with digests recorded from an earlier build, so that faster kernels and
// coders cannot change a single byte unnoticed. A changed digest is a changed file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "formats/jpeg/jpeg_encoder.h"
#include "formats/jpeg/jpeg_encoder_prepared.h"
#include "formats/jpeg_decoder.h"
#include "image/image.h"
#include "jpeg/jpeg_encoder_test_util.h"

namespace codec::test {
namespace {

// Each case builds a small image, encodes it at a run of qualities and chains the bytes of all
// those files into one 64-bit hash, which must equal the number stored with the case. The hash is
// built twice, once through encodeJpg and once through a single JpegPreparedImage, so both paths
// are held to the same bytes. Two cases crop a photograph found at this path and are skipped when
// it is absent; the others make their pixels in code.
constexpr const char* kPhoto = "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg";

// FNV-1a over the bytes, continued from `hash`.
uint64_t fnv1a(const std::vector<uint8_t>& bytes, uint64_t hash) {
    // Xor comes before the multiplication, and the product wraps modulo 2^64. Passing the previous
    // result as `hash` gives the same value as hashing the files joined end to end, so their order
    // counts.
    for (const uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
    return hash;
}

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;

// 8 x 8 tiles alternating black and white: the largest DC differences.
Image tiles(int w, int h) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The parity of the tile column plus the tile row picks the colour: pixel (8, 0) gives
            // 1 and is white, (8, 8) gives 2 and is black.
            const uint8_t v = ((x / 8 + y / 8) % 2) ? 255 : 0;
            for (int c = 0; c < 3; ++c) bytes[(static_cast<size_t>(y) * w + x) * 3 + c] = v;
        }
    }
    return imageOf(w, h, 3, bytes);
}

// A crop of the photograph, or nothing when the wallpaper is missing.
std::optional<Image> photoCrop(const Image& photo, int left, int top, int w, int h) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // Offsets assume three bytes per pixel, and the rectangle must lie inside the photo:
        // nothing here clamps it.
        const uint8_t* row = photo.data()->row(top + y) + static_cast<size_t>(left) * 3;
        std::copy(row, row + static_cast<size_t>(w) * 3,
                  bytes.begin() + static_cast<size_t>(y) * w * 3);
    }
    return imageOf(w, h, 3, bytes);
}

struct DigestCase {
    const char* name;
    // An empty result means the case cannot run here and is skipped.
    std::function<std::optional<Image>()> make;
    bool everyQuality;  // 1..100, else a table of qualities
    uint64_t digest;
};

// The order is part of the digest: adding, removing or moving a quality changes the hash of the
// cases that use this table.
const std::vector<int> kQualityTable = {1, 2, 5, 10, 25, 50, 75, 80, 90, 95, 99, 100};

const std::optional<Image>& photo() {
    // Decoded on the first call and kept, so both crops share one decode; a missing file is
    // remembered too.
    static const std::optional<Image> image = []() -> std::optional<Image> {
        if (!std::filesystem::exists(kPhoto)) return std::nullopt;
        return JpegDecoder().decode(readFile(kPhoto));
    }();
    return image;
}

std::vector<DigestCase> digestCases() {
    return {
        {"photo 640x400",
         []() -> std::optional<Image> {
             if (!photo()) return std::nullopt;
             return photoCrop(*photo(), 2200, 1300, 640, 400);
         },
         false, 0xa8a62fa050d97389ull},
        {"photo 203x157",
         []() -> std::optional<Image> {
             if (!photo()) return std::nullopt;
             // Neither side is a multiple of 8: 203 = 25 * 8 + 3 and 157 = 19 * 8 + 5, so the
             // right and bottom blocks are partial.
             return photoCrop(*photo(), 3917, 611, 203, 157);
         },
         true, 0x5f14a1f59a6941a3ull},
        {"picture 97x61",
         [] { return std::optional(imageOf(97, 61, 3, testPicture(97, 61, 3, 3))); }, true,
         0x3ec618f0f4294fb5ull},
        {"noise 37x29",
         [] { return std::optional(imageOf(37, 29, 3, randomBytes(37 * 29 * 3, 5))); }, true,
         0x5eea7b027d70c697ull},
        {"flat 24x16",
         [] {
             Image image(24, 16);
             // One run of 24 * 16 * 3 = 1152 bytes, which relies on the default image having three
             // 8-bit channels and no gaps between rows.
             std::fill_n(image.data()->data(), 24 * 16 * 3, uint8_t{97});
             return std::optional(std::move(image));
         },
         true, 0x93cbae3e87779151ull},
        {"one pixel",
         [] {
             return std::optional(imageOf(1, 1, 3, {200, 30, 90}));
         },
         true, 0x5dea945554bb9ac7ull},
        {"tiles 67x45", [] { return std::optional(tiles(67, 45)); }, true, 0x30fd9e7bff608ae1ull},
        {"column 3x71", [] { return std::optional(imageOf(3, 71, 3, testPicture(3, 71, 3, 7))); },
         true, 0x788f0d276217904aull},
        {"grey 45x33", [] { return std::optional(imageOf(45, 33, 1, testPicture(45, 33, 1, 11))); },
         true, 0xe55679a78ce7bfbeull},
        {"grey alpha 30x20",
         [] { return std::optional(imageOf(30, 20, 2, testPicture(30, 20, 2, 13))); }, true,
         0xf25ffaa6bd2d25f1ull},
        {"rgba on white 41x27",
         [] { return std::optional(imageOf(41, 27, 4, testPicture(41, 27, 4, 17))); }, true,
         0x98186604a2cfd77ull},
        {"rgba on colour 41x27",
         [] {
             Image image = imageOf(41, 27, 4, testPicture(41, 27, 4, 17));
             // The pixels equal those of the case before; only the background differs, so the two
             // digests differ through it alone.
             image.setBackgroundColor(Color::rgba(Format::uint8, 10, 200, 255, 255));
             return std::optional(std::move(image));
         },
         true, 0x8dfa137b534c76e5ull},
        {"noise rgba 19x23",
         [] { return std::optional(imageOf(19, 23, 4, randomBytes(19 * 23 * 4, 19))); }, true,
         0x836a099404c1ce95ull},
    };
}

// The encoder and the prepared image give the recorded files at every quality of the case.
TEST(JpegEncoderDigest, FilesMatchRecordedDigests) {
    for (const DigestCase& c : digestCases()) {
        SCOPED_TRACE(c.name);
        const std::optional<Image> image = c.make();
        if (!image) {
            std::printf("skipped %s: %s missing (plasma-workspace-wallpapers)\n", c.name, kPhoto);
            continue;
        }
        std::vector<int> qualities = kQualityTable;
        if (c.everyQuality) {
            qualities.clear();
            for (int q = 1; q <= 100; ++q) qualities.push_back(q);
        }
        // Built once and reused for all qualities, so an encode that disturbed the prepared data
        // would show in the later files.
        const JpegPreparedImage prepared(*image);
        uint64_t encoded = kFnvOffset, fromPrepared = kFnvOffset;
        for (const int q : qualities) {
            encoded = fnv1a(encodeJpg(*image, q), encoded);
            fromPrepared = fnv1a(prepared.encode(q), fromPrepared);
        }
        // A mismatch tells that some file in the chain changed, not at which quality.
        EXPECT_EQ(encoded, c.digest) << std::hex << "0x" << encoded;
        EXPECT_EQ(fromPrepared, c.digest) << std::hex << "0x" << fromPrepared;
    }
}

}  // namespace
}  // namespace codec::test
