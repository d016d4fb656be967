// The whole-buffer inflate against zlib's streaming one: the same bytes or the same failure on
// streams whole, cut short, damaged, followed by other bytes and with more or less room than
// they fill, and on hand-made streams that libdeflate reads but zlib refuses.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "util/image_exception.h"
#include "util/inflate.h"
#include "util/whole_inflate.h"

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// memLevel 1 ends a block every 128 codes or so.
Bytes deflateBytes(const Bytes& data, int level, int memLevel = 8) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, memLevel, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, data.size()));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Text-like data: matches near and far, literals between them.
Bytes textLikeSample(size_t n) {
    Bytes data(n);
    uint32_t x = 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        data[i] = (x >> 28) < 5 ? static_cast<uint8_t>(x >> 20) : data[i / 3];
    }
    return data;
}

// The bytes, or the failure's message.
std::string outcome(const std::function<Bytes()>& run) {
    try {
        const Bytes bytes = run();
        return std::string(bytes.begin(), bytes.end());
    } catch (const ImageException& e) {
        return std::string("failure: ") + e.what();
    }
}

std::string zlibOutcome(const Bytes& stream, size_t limit) {
    return outcome([&] { return inflateLimited(stream, limit).bytes; });
}

std::string wholeOutcome(const Bytes& stream, size_t limit) {
    std::vector<uint8_t> buffer;
    return outcome([&] {
        const std::span<uint8_t> bytes = inflateWholeLimited(stream, limit, buffer);
        return Bytes(bytes.begin(), bytes.end());
    });
}

TEST(WholeInflate, SameBytesAndFailuresAsZlib) {
    const Bytes data = textLikeSample(20000);
    std::vector<Bytes> streams;
    for (const auto& [level, memLevel] : {std::pair{0, 8}, {1, 8}, {9, 8}, {6, 1}}) {
        const Bytes z = deflateBytes(data, level, memLevel);
        streams.push_back(z);
        for (size_t cut = 0; cut < z.size(); cut += 1 + z.size() / 40) {
            streams.emplace_back(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(cut));
        }
        streams.emplace_back(z.begin(), z.end() - 1);  // the checksum cut
        for (size_t at = 0; at < z.size(); at += 1 + z.size() / 60) {
            Bytes damaged = z;
            damaged[at] ^= 0x24;
            streams.push_back(damaged);
        }
        Bytes followed = z;
        followed.insert(followed.end(), {1, 2, 3, 4});
        streams.push_back(followed);
    }
    int failures = 0;
    for (const Bytes& stream : streams) {
        for (const size_t limit : {data.size(), data.size() - 1, data.size() + 100, size_t{77}}) {
            const std::string zlib = zlibOutcome(stream, limit);
            EXPECT_EQ(wholeOutcome(stream, limit), zlib)
                << "stream of " << stream.size() << " bytes, limit " << limit;
            failures += zlib.rfind("failure", 0) == 0;
        }
    }
    EXPECT_GT(failures, 100);  // most damaged streams fail
}

// A stream read whole gives its bytes; one that does not end inside the room gives nothing.
TEST(WholeInflate, GivesNothingUnlessTheStreamEndsInside) {
    const Bytes data = textLikeSample(5000);
    const Bytes z = deflateBytes(data, 6);
    Bytes out(data.size());
    ASSERT_EQ(inflateWhole(z, out), data.size());
    EXPECT_EQ(out, data);
    Bytes small(data.size() - 1);
    EXPECT_FALSE(inflateWhole(z, small));
    EXPECT_FALSE(inflateWhole(std::span<const uint8_t>(z).first(z.size() - 2), out));
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
};

// Deflate blocks written by hand, bits least significant first, codes most significant first.
class BlockWriter {
  public:
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) put((value >> i) & 1);
    }
    void code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
    }
    // The canonical code of each symbol for these lengths.
    static std::vector<uint32_t> codes(const std::vector<uint8_t>& lengths) {
        std::vector<uint32_t> count(16), next(16), out(lengths.size());
        for (const uint8_t len : lengths) ++count[len];
        count[0] = 0;
        for (int len = 1, code = 0; len < 16; ++len) {
            code = (code + static_cast<int>(count[static_cast<size_t>(len - 1)])) << 1;
            next[static_cast<size_t>(len)] = static_cast<uint32_t>(code);
        }
        for (size_t s = 0; s < lengths.size(); ++s) {
            if (lengths[s] != 0) out[s] = next[lengths[s]]++;
        }
        return out;
    }
    // A final dynamic block's header with these codes; `overrun` more zeros than the codes hold
    // in its last run of zeros (of 11 or more).
    void dynamicHeader(const std::vector<uint8_t>& lengthLens, const std::vector<uint8_t>& distLens,
                       int overrun = 0, bool final = true) {
        bits(final ? 1 : 0, 1);
        bits(2, 2);
        bits(static_cast<uint32_t>(lengthLens.size() - 257), 5);
        bits(static_cast<uint32_t>(distLens.size() - 1), 5);
        // Code-length code: 0, 1, 2 of two bits, 16 and 18 of three.
        static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                           11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::vector<uint8_t> pre(19);
        pre[0] = pre[1] = pre[2] = 2;
        pre[16] = pre[18] = 3;
        bits(18 - 4, 4);
        for (int i = 0; i < 18; ++i) bits(pre[static_cast<size_t>(kOrder[i])], 3);
        const std::vector<uint32_t> preCodes = codes(pre);
        std::vector<uint8_t> all = lengthLens;
        all.insert(all.end(), distLens.begin(), distLens.end());
        size_t lastRun = 0;  // where the last run of 11 zeros or more starts
        for (size_t i = 0; i < all.size();) {
            size_t run = 0;
            while (i + run < all.size() && all[i + run] == 0) ++run;
            if (run >= 11) lastRun = i;
            i += run ? run : 1;
        }
        for (size_t i = 0; i < all.size();) {
            size_t run = 0;
            while (i + run < all.size() && all[i + run] == 0 && run < 138) ++run;
            if (run >= 11) {
                const size_t extra = i == lastRun ? static_cast<size_t>(overrun) : 0;
                code(preCodes[18], 3);
                bits(static_cast<uint32_t>(run - 11 + extra), 7);
                i += run;
            } else {
                code(preCodes[all[i]], pre[all[i]]);
                ++i;
            }
        }
    }
    // Fixed-code symbols.
    void fixedLength(int symbol) {
        if (symbol < 144) {
            code(static_cast<uint32_t>(0x30 + symbol), 8);
        } else if (symbol < 256) {
            code(static_cast<uint32_t>(0x190 + symbol - 144), 9);
        } else if (symbol < 280) {
            code(static_cast<uint32_t>(symbol - 256), 7);
        } else {
            code(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
        }
    }
    // The raw data in a zlib stream with the checksum of what libdeflate reads from it.
    Bytes zlibStream() const {
        Bytes raw = bytes_;
        Bytes out(1 << 20);
        size_t produced = 0;
        EXPECT_EQ(libdeflate_deflate_decompress(Decompressor().d, raw.data(), raw.size(),
                                                out.data(), out.size(), &produced),
                  LIBDEFLATE_SUCCESS)
            << "libdeflate takes the hand-made stream";
        const uLong adler = adler32(adler32(0, nullptr, 0), out.data(), produced);
        // Byte by byte: a std::copy here gets a false stringop-overflow warning from gcc 12 at -O3.
        Bytes z = {0x78, 0x01};
        for (const uint8_t b : raw) z.push_back(b);
        for (const int shift : {24, 16, 8, 0}) z.push_back(static_cast<uint8_t>(adler >> shift));
        return z;
    }

  private:
    void put(uint32_t bit) {
        if (used_ == 0) bytes_.push_back(0);
        bytes_.back() |= static_cast<uint8_t>(bit << used_);
        used_ = (used_ + 1) & 7;
    }
    Bytes bytes_;
    int used_ = 0;
};

// The dynamic block "A", a match of 3 at distance 1 through the distance code word `word`,
// the end: literal 65 of one bit, end of block and length 3 of two; `lengthCodes` declared.
void dynamicBlock(BlockWriter& w, int lengthCodes, const std::vector<uint8_t>& distLens,
                  uint32_t word, int wordBits, int overrun = 0, bool final = true) {
    std::vector<uint8_t> lens(static_cast<size_t>(lengthCodes));
    lens[65] = 1;
    lens[256] = lens[257] = 2;
    w.dynamicHeader(lens, distLens, overrun, final);
    const std::vector<uint32_t> c = BlockWriter::codes(lens);
    w.code(c[65], 1);
    w.code(c[257], 2);
    w.code(word, wordBits);
    w.code(c[256], 2);
}

Bytes dynamicStream(int lengthCodes, const std::vector<uint8_t>& distLens, uint32_t word,
                    int wordBits, int overrun = 0) {
    BlockWriter w;
    dynamicBlock(w, lengthCodes, distLens, word, wordBits, overrun);
    return w.zlibStream();
}

// A final fixed block: "A", then a match of 3 through length code 286.
void fixedLength286(BlockWriter& w) {
    w.bits(1, 1);
    w.bits(1, 2);
    w.fixedLength(65);
    w.fixedLength(286);
    w.bits(0, 5);
    w.fixedLength(256);
}

// A final fixed block: 33025 bytes, then a match 32769 back through distance code 30.
void fixedDistance30(BlockWriter& w) {
    w.bits(1, 1);
    w.bits(1, 2);
    w.fixedLength(65);
    for (int i = 0; i < 128; ++i) {
        w.fixedLength(285);
        w.bits(0, 5);
    }
    w.fixedLength(257);
    w.code(30, 5);
    w.bits(0, 14);
    w.fixedLength(256);
}

// The streams of each kind that libdeflate reads and zlib refuses, the refused block alone or
// after a block that zlib reads, so that the refusal lies past a block's end.
std::vector<std::pair<std::string, Bytes>> streamsZlibRefuses(bool afterABlock) {
    std::vector<uint8_t> padded32(32);
    padded32[0] = padded32[1] = 1;
    const std::vector<uint8_t> padded14(padded32.begin(), padded32.begin() + 14);
    const std::vector<std::pair<std::string, std::function<void(BlockWriter&)>>> blocks = {
        {"288 length codes",
         [](BlockWriter& w) {
             dynamicBlock(w, 288, {1, 1}, 0, 1);
         }},
        {"32 distance codes", [&](BlockWriter& w) { dynamicBlock(w, 258, padded32, 0, 1); }},
        {"a code-length repeat past the codes",
         [&](BlockWriter& w) { dynamicBlock(w, 258, padded14, 0, 1, 2); }},
        {"one distance code read through its unused word",
         [](BlockWriter& w) { dynamicBlock(w, 258, {1}, 1, 1); }},
        {"no distance code, yet a match", [](BlockWriter& w) { dynamicBlock(w, 258, {0}, 0, 1); }},
        {"fixed length code 286", fixedLength286},
        {"fixed distance code 30", fixedDistance30},
    };
    std::vector<std::pair<std::string, Bytes>> streams;
    for (const auto& [name, block] : blocks) {
        BlockWriter w;
        // A block of complete codes that zlib reads: its codes end where the next block starts.
        if (afterABlock) dynamicBlock(w, 260, {2, 2, 1}, 2, 2, 0, false);
        block(w);
        streams.emplace_back(afterABlock ? "a block, then " + name : name, w.zlibStream());
    }
    return streams;
}

// Streams that libdeflate reads and zlib refuses fail here too, with zlib's message, whether
// the refused block comes first or after another.
TEST(WholeInflate, StreamsZlibRefusesFailAsInZlib) {
    for (const bool afterABlock : {false, true}) {
        for (const auto& [name, stream] : streamsZlibRefuses(afterABlock)) {
            Bytes out(40000);
            size_t produced = 0;
            EXPECT_EQ(libdeflate_zlib_decompress(Decompressor().d, stream.data(), stream.size(),
                                                 out.data(), out.size(), &produced),
                      LIBDEFLATE_SUCCESS)
                << name;
            const std::string zlib = zlibOutcome(stream, out.size());
            EXPECT_EQ(zlib.rfind("failure: inflate: ", 0), 0u) << name << ": " << zlib;
            EXPECT_EQ(wholeOutcome(stream, out.size()), zlib) << name;
            EXPECT_FALSE(inflateWhole(stream, out)) << name;
        }
    }
    std::vector<uint8_t> padded32(32);
    padded32[0] = padded32[1] = 1;
    // The same blocks within zlib's rules read whole.
    std::vector<uint8_t> padded30(padded32.begin(), padded32.begin() + 30);
    for (const Bytes& plain : {dynamicStream(286, {1, 1}, 0, 1), dynamicStream(258, {1}, 0, 1),
                               dynamicStream(258, padded30, 0, 1)}) {
        Bytes out(100);
        EXPECT_EQ(inflateWhole(plain, out), 4u);
        EXPECT_EQ(wholeOutcome(plain, 100), "AAAA");
    }
    BlockWriter twoBlocks;
    dynamicBlock(twoBlocks, 260, {2, 2, 1}, 2, 2, 0, false);
    dynamicBlock(twoBlocks, 286, {1, 1}, 0, 1);
    Bytes out(100);
    EXPECT_EQ(inflateWhole(twoBlocks.zlibStream(), out), 8u);
}

}  // namespace
}  // namespace codec
