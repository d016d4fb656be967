/*
 * Checks the streaming decompressor, which is pulled for an exact number of bytes at a time and
 * may take its input as several separate pieces. Each test compresses a known pattern with zlib
 * and compares what the reads return, along with the status for a limit, a short stream or a bad
 * header.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <span>
#include <vector>

#include "util/inflate.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes deflateBytes(const Bytes& data) {
    uLongf size = compressBound(data.size());
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

Bytes sample(size_t n) {
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return data;
}

// The stream split into pieces at the given cuts (empty pieces included) reads as one stream,
// in requests of any size.
TEST(Inflater, PiecesReadAsOneStream) {
    const Bytes data = sample(50000);
    const Bytes z = deflateBytes(data);
    // Cuts are ascending offsets into the stream. {1} splits the two-byte zlib header, {0, 0, 2}
    // starts with two empty pieces, and the last one splits the trailing checksum.
    const std::vector<std::vector<size_t>> cutsList = {
        {}, {1}, {0, 0, 2}, {17, 17, 900}, {z.size() - 1}};
    for (const auto& cuts : cutsList) {
        std::vector<std::span<const uint8_t>> pieces;
        size_t at = 0;
        for (const size_t cut : cuts) {
            pieces.emplace_back(z.data() + at, cut - at);
            at = cut;
        }
        pieces.emplace_back(z.data() + at, z.size() - at);
        Inflater inflater(pieces);
        Bytes out(data.size());
        size_t done = 0;
        // Request sizes run 1, 4, 13, 40 and so on, the last cut to what remains.
        for (size_t step = 1; done < out.size(); step = step * 3 + 1) {
            const size_t n = std::min(step, out.size() - done);
            ASSERT_EQ(inflater.read(out.data() + done, n), Inflater::Status::ok);
            done += n;
        }
        EXPECT_EQ(out, data);
        uint8_t extra = 0;
        // Asking for more after a proper end also reports truncated, so ended() is what tells a
        // finished stream from a short one.
        EXPECT_EQ(inflater.read(&extra, 1), Inflater::Status::truncated);
        EXPECT_TRUE(inflater.ended());
    }
}

TEST(Inflater, LimitTruncationAndDamage) {
    const Bytes data = sample(1000);
    const Bytes z = deflateBytes(data);
    Bytes out(1000);
    {
        Inflater inflater(z, 600);
        EXPECT_EQ(inflater.read(out.data(), 500), Inflater::Status::ok);
        // 500 + 101 would pass the limit of 600. The refused request uses up nothing, since the
        // next 100 bytes still read correctly.
        EXPECT_EQ(inflater.read(out.data() + 500, 101), Inflater::Status::limit);
        EXPECT_EQ(inflater.read(out.data() + 500, 100), Inflater::Status::ok);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + 600, data.begin()));
    }
    {
        const Bytes half(z.begin(), z.begin() + z.size() / 2);
        Inflater inflater(half);
        EXPECT_EQ(inflater.read(out.data(), out.size()), Inflater::Status::truncated);
    }
    {
        Bytes bad = z;
        bad[0] = 0;
        Inflater inflater(bad);
        EXPECT_EQ(inflater.read(out.data(), out.size()), Inflater::Status::damaged);
    }
}

}  // namespace
}  // namespace codec
