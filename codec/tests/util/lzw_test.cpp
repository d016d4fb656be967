/*
 * Checks the LZW decoder against streams built here, in the two dialects that GIF and TIFF use. An
 * encoder and a bit packer produce valid streams, a source hands them out in short runs, and a
 * driver loop collects the decoder's output until a limit or a final status. A second,
 * deliberately simple decoder serves as the reference for damaged input, where the exact bytes and
 * the kind of failure must both match. The edge-case tables spell out code sequences by hand.
 * Encoder, reference and hand-made streams must all widen codes at the same moment as the decoder,
 * or everything after that point is misread.
 */
#include "util/lzw.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace codec {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs codes of the given widths into bytes in either bit order.
Bytes pack(const std::vector<std::pair<uint32_t, int>>& codes, BitOrder order) {
    Bytes out;
    uint64_t acc = 0;
    int bits = 0;
    for (const auto& [code, width] : codes) {
        if (order == BitOrder::lsbFirst) {
            // New codes go above the bits still waiting. The 3-bit codes 4, 1, 6, 5 give 0x8C and
            // then 0x0B.
            acc |= uint64_t{code} << bits;
            bits += width;
            while (bits >= 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc >>= 8;
                bits -= 8;
            }
        } else {
            // Bits already written stay in the upper part of the accumulator. They do no harm,
            // because the shift and the cast to a byte pick out just the eight wanted.
            acc = (acc << width) | code;
            bits += width;
            while (bits >= 8) {
                out.push_back(static_cast<uint8_t>(acc >> (bits - 8)));
                bits -= 8;
            }
        }
    }
    // The last partial byte is filled with zero bits, above the data for LSB-first and below it
    // for MSB-first. The 9-bit codes 256 and 65 in MSB order become 0x80, 0x10, 0x40.
    if (bits > 0) {
        out.push_back(static_cast<uint8_t>(order == BitOrder::lsbFirst ? acc : acc << (8 - bits)));
    }
    return out;
}

// A plain LZW encoder: a clear code first, a clear before the table fills when asked (else the
// table stays full), the end code last. Each code is packed at the width a decoder reads it
// with: the decoder's table runs one entry behind the encoder's.
Bytes encode(const Bytes& data, const LzwOptions& o, bool clearBeforeFull) {
    // With 8-bit literals the clear code is 256, the end code 257 and the first free entry 258.
    const uint32_t clear = 1u << o.minCodeSize;
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
    uint32_t next = clear + 2;
    std::vector<std::pair<uint32_t, int>> codes;
    const uint32_t early = o.earlyChange ? 1 : 0;
    uint32_t decoderNext = clear + 2;
    int decoderWidth = o.minCodeSize + 1;
    bool decoderHasPrevious = false;
    auto emit = [&](uint32_t code) {
        // The width is recorded before the state changes, since a code affects only the width of
        // the codes after it.
        codes.emplace_back(code, decoderWidth);
        if (code == clear) {
            decoderNext = clear + 2;
            decoderWidth = o.minCodeSize + 1;
            decoderHasPrevious = false;
            return;
        }
        // The first code after a clear has no predecessor, so it defines no entry. With 9-bit
        // codes the width grows once the next free entry is 512, or 511 with early change.
        if (decoderHasPrevious && decoderNext < 4096) ++decoderNext;
        if (decoderWidth < 12 && decoderNext >= (1u << decoderWidth) - early) ++decoderWidth;
        decoderHasPrevious = true;
    };
    emit(clear);
    // Holds the code of the longest string matched so far. -1 means no string yet, which is why
    // the type is signed and wider than a code.
    int64_t w = -1;
    for (const uint8_t c : data) {
        if (w < 0) {
            w = c;
            continue;
        }
        const auto found = table.find({static_cast<uint32_t>(w), c});
        if (found != table.end()) {
            w = found->second;
            continue;
        }
        emit(static_cast<uint32_t>(w));
        // The new entry is the string just emitted plus the byte that broke the match. At 4096
        // entries the table stops growing but is still searched.
        if (next < 4096) table[{static_cast<uint32_t>(w), c}] = next++;
        w = c;
        // The byte in w has not been emitted yet and carries over the clear. As a plain literal it
        // stays valid with an empty table, where a longer string's code would not.
        if (clearBeforeFull && next >= 4094) {
            emit(clear);
            table.clear();
            next = clear + 2;
        }
    }
    if (w >= 0) emit(static_cast<uint32_t>(w));
    emit(clear + 1);
    return pack(codes, o.bitOrder);
}

// Hands out the bytes in runs of a fixed size, like sub-blocks.
class RunSource : public LzwSource {
  public:
    RunSource(const Bytes& bytes, size_t run) : bytes_(bytes), run_(run) {}
    std::span<const uint8_t> next() override {
        // After the last byte the size comes out as 0, so each later call returns an empty run.
        const size_t n = std::min(run_, bytes_.size() - at_);
        const std::span<const uint8_t> s(bytes_.data() + at_, n);
        at_ += n;
        return s;
    }

  private:
    // A reference, not a copy: the bytes must outlive the source.
    const Bytes& bytes_;
    size_t run_;
    size_t at_ = 0;
};

struct Decoded {
    Bytes bytes;
    LzwStatus status;
};

// Calls the decoder for at most `request` bytes at a time until `limit` bytes are written or the
// status is no longer ok. Bytes written by the failing call are kept. A final ok therefore means
// that the limit was reached first, and the end code may still be unread.
Decoded decodeAll(const Bytes& stream, const LzwOptions& o, size_t limit, size_t request = 7,
                  size_t run = 255) {
    LzwDecoder decoder(o);
    RunSource source(stream, run);
    Decoded d{Bytes(limit), LzwStatus::ok};
    size_t done = 0;
    while (done < limit) {
        size_t written = 0;
        d.status =
            decoder.read(source, d.bytes.data() + done, std::min(request, limit - done), written);
        done += written;
        if (d.status != LzwStatus::ok) break;
    }
    d.bytes.resize(done);
    return d;
}

const LzwOptions kGif8{.bitOrder = BitOrder::lsbFirst, .minCodeSize = 8};
const LzwOptions kTiff{
    .bitOrder = BitOrder::msbFirst, .minCodeSize = 8, .earlyChange = true, .lenient = true};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes
// everywhere. A small alphabet makes repeats likely and so produces long strings.
Bytes randomBytes(size_t n, int alphabet, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng() % alphabet);
    return b;
}

// The decode as the options describe it, by walking each string's prefixes: the model that the
// decoder's copies from earlier output must agree with, damaged prefix chains included.
Decoded walkDecode(const Bytes& stream, const LzwOptions& o) {
    // Marks a string's first byte, and also the absence of a previous code. It lies above the 4096
    // possible codes, so it cannot clash with one.
    constexpr uint32_t kNone = 0xFFFF;
    const uint32_t clear = 1u << o.minCodeSize;
    const uint32_t end = clear + 1;
    std::vector<uint32_t> prefix(4096, kNone);
    std::vector<uint8_t> suffix(4096, 0);
    for (uint32_t i = 0; i < clear; ++i) suffix[i] = static_cast<uint8_t>(i);
    uint32_t next = end + 1;
    int width = o.minCodeSize + 1;
    // A lenient decode behaves as if code 0 came before the first one, so even that first code
    // defines an entry.
    uint32_t previous = o.lenient ? 0 : kNone;
    bool afterClear = false;
    size_t bit = 0;
    Decoded d{{}, LzwStatus::ok};
    // The string of `code`, or false when it passes 4096 bytes.
    auto string = [&](uint32_t code, Bytes& s) {
        s.clear();
        for (uint32_t c = code;; c = prefix[c]) {
            // Damaged input can make an entry its own prefix. In lenient mode the codes 259, 65,
            // 259 do so: the first 259 is not defined yet but becomes the previous code, and 65
            // then defines entry 259 with prefix 259. The cap turns the endless walk into a
            // failure.
            if (s.size() >= 4096) return false;
            s.insert(s.begin(), suffix[c]);
            if (prefix[c] == kNone) return true;
        }
    };
    for (Bytes s;;) {
        // A literal size of 12 would start with 13-bit codes, so the walk fails before it reads a
        // bit.
        if (width > 12) return d.status = LzwStatus::invalidCode, d;
        // A partial code left at the end is dropped and counts as the end of the data.
        if (bit + static_cast<size_t>(width) > stream.size() * 8) {
            return d.status = LzwStatus::endOfData, d;
        }
        uint32_t code = 0;
        for (int i = 0; i < width; ++i, ++bit) {
            const int b =
                stream[bit / 8] >> (o.bitOrder == BitOrder::lsbFirst ? bit % 8 : 7 - bit % 8) & 1;
            code |= static_cast<uint32_t>(b)
                    << (o.bitOrder == BitOrder::lsbFirst ? i : width - 1 - i);
        }
        // Tested before the after-clear case, so an end code straight after a clear still ends the
        // stream.
        if (code == end) return d.status = LzwStatus::endCode, d;
        // In lenient mode the code after a clear is output as its low byte, whatever it is: 300
        // gives 44, and a second clear code, 256, gives 0. No entry is defined.
        if (afterClear) {
            afterClear = false;
            d.bytes.push_back(static_cast<uint8_t>(code));
            previous = code;
            continue;
        }
        if (code == clear) {
            // Old entries have to be wiped, not just made free: after a clear a lenient stream may
            // name an undefined code, which then becomes the previous one, and its string must not
            // follow a prefix from before the clear.
            for (uint32_t i = end + 1; i < next; ++i) prefix[i] = kNone, suffix[i] = 0;
            next = end + 1;
            width = o.minCodeSize + 1;
            previous = kNone;
            afterClear = o.lenient;
            continue;
        }
        if (code < next) {
            if (!string(code, s)) return d.status = LzwStatus::badString, d;
        } else {
            // A code equal to the next free entry stands for the previous string plus its own
            // first byte. Lenient mode reads larger codes the same way, while strict mode rejects
            // them.
            if (previous == kNone || (!o.lenient && code != next)) {
                return d.status = LzwStatus::invalidCode, d;
            }
            if (!string(previous, s)) return d.status = LzwStatus::badString, d;
            s.push_back(s.front());
        }
        // The string is output before the table is checked, so a lenient decode that fails on a
        // full table has still delivered that code's bytes.
        d.bytes.insert(d.bytes.end(), s.begin(), s.end());
        if (previous != kNone && next < 4096) {
            prefix[next] = previous;
            suffix[next++] = s.front();
        } else if (previous != kNone && o.lenient) {
            return d.status = LzwStatus::tableFull, d;
        }
        // The width stays at 12 once it gets there, even with a full table.
        if (next >= (1u << width) - (o.earlyChange ? 1 : 0) && width < 12) ++width;
        previous = code;
    }
}

// Valid streams with a few bytes changed, and plain noise: codes past the table, strings of
// codes redefined after they were taken as a prefix, full tables. Each request size gives the
// bytes and the failure of the walk.
TEST(Lzw, DamagedStreamsDecodeAsTheWalkSays) {
    const LzwOptions options[] = {kGif8, {.minCodeSize = 2}, kTiff};
    std::mt19937 rng(99);
    int checked = 0;
    for (const LzwOptions& o : options) {
        for (int trial = 0; trial < 40; ++trial) {
            Bytes stream;
            // Every fourth stream is pure noise. The rest are encoded properly and then get zero
            // to four random bytes overwritten, so some stay undamaged.
            if (trial % 4 == 0) {
                stream = randomBytes(50 + 200 * static_cast<size_t>(trial), 256, rng());
            } else {
                // Two-bit literals can only encode the values 0 to 3, hence the alphabet of 4.
                const int alphabet = o.minCodeSize == 2 ? 4 : (trial % 3 == 0 ? 256 : 6);
                stream = encode(randomBytes(3000, alphabet, rng()), o, trial % 2 == 0);
                for (int k = 0; k < trial % 5; ++k)
                    stream[rng() % stream.size()] = static_cast<uint8_t>(rng());
            }
            const Decoded walked = walkDecode(stream, o);
            // The last request size is far larger than any output here, so that run decodes
            // everything in one call.
            for (const size_t request : {size_t{1}, size_t{5}, size_t{64}, size_t{1} << 24}) {
                // The 100 bytes of extra room let a decoder that runs on too long show it, and let
                // the final status arrive before the limit is reached.
                const Decoded d = decodeAll(stream, o, walked.bytes.size() + 100, request, 255);
                EXPECT_EQ(d.status, walked.status) << trial << " request " << request;
                EXPECT_EQ(d.bytes, walked.bytes) << trial << " request " << request;
            }
            checked += walked.status != LzwStatus::endCode;
        }
    }
    // Guards against a test that passes without meeting failures: of the 120 streams, more than 40
    // must end in something other than the end code.
    EXPECT_GT(checked, 40);  // most streams end in a failure
}

// Streams of both families decode back to their data, in any request and run size; long
// inputs fill the table (GIF keeps it full, TIFF clears before).
TEST(Lzw, RoundTripsBothFamilies) {
    struct Case {
        const char* name;
        LzwOptions options;
        bool clearBeforeFull;
        int alphabet;
    };
    const Case cases[] = {
        {"gif 8 bits, table kept full", kGif8, false, 256},
        {"gif 8 bits, repetitive", kGif8, false, 3},
        {"gif 2 bits", {.minCodeSize = 2}, false, 4},
        {"gif 1 bit", {.minCodeSize = 1}, false, 2},
        {"gif 11 bits of literals", {.minCodeSize = 11}, false, 256},
        {"tiff", kTiff, true, 256},
        {"tiff repetitive", kTiff, true, 5},
    };
    for (const Case& c : cases) {
        for (const size_t n : {size_t{1}, size_t{2}, size_t{300}, size_t{60000}}) {
            const Bytes data = randomBytes(n, c.alphabet, static_cast<uint32_t>(n));
            const Bytes stream = encode(data, c.options, c.clearBeforeFull);
            for (const size_t request : {size_t{1}, size_t{7}, size_t{100000}}) {
                // With a limit of exactly the data's size the loop would stop before the end code
                // and report ok. Ten spare bytes let it be read.
                const Decoded d = decodeAll(stream, c.options, data.size() + 10, request, 13);
                EXPECT_EQ(d.status, LzwStatus::endCode) << c.name << " n=" << n;
                EXPECT_EQ(d.bytes, data) << c.name << " n=" << n << " request " << request;
            }
        }
    }
}

// TIFF's cases: MSB-first 9-bit codes with early change.
TEST(Lzw, TiffEdgeCases) {
    auto nine = [](std::vector<uint32_t> codes) {
        std::vector<std::pair<uint32_t, int>> c;
        for (uint32_t v : codes) c.emplace_back(v, 9);
        return pack(c, BitOrder::msbFirst);
    };
    struct Case {
        const char* name;
        Bytes stream;
        size_t limit;
        Bytes expected;
        LzwStatus status;
    };
    // In the first case 66 defines entry 258 as the pair 65, 66, so code 258 repeats both. In the
    // second, 258 is used while still being defined: it is 65 plus its own first byte.
    const Case cases[] = {
        {"a defined entry",
         nine({256, 65, 66, 258, 257}),
         10,
         {65, 66, 65, 66},
         LzwStatus::endCode},
        {"the entry being defined",
         nine({256, 65, 258, 257}),
         10,
         {65, 65, 65},
         LzwStatus::endCode},
        {"a code beyond the table repeats the previous",
         nine({256, 65, 300, 257}),
         10,
         {65, 65, 65},
         LzwStatus::endCode},
        {"no clear: the previous code starts as 0",
         nine({65, 258, 257}),
         10,
         {65, 0, 65},
         LzwStatus::endCode},
        {"the first code after a clear is one byte",
         nine({256, 300, 256, 256, 257}),
         10,
         {44, 0},
         LzwStatus::endCode},
        {"the end of the bytes ends the data",
         nine({256, 65, 66}),
         10,
         {65, 66},
         LzwStatus::endOfData},
        {"a prefix chain that loops fails",
         nine({259, 65, 259}),
         10,
         {0, 0, 65},
         LzwStatus::badString},
        {"the output full stops", nine({256, 65, 66, 67, 257}), 2, {65, 66}, LzwStatus::ok},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeAll(c.stream, kTiff, c.limit, 100);
        EXPECT_EQ(d.bytes, c.expected) << c.name;
        EXPECT_EQ(d.status, c.status) << c.name;
    }
    // A string that crosses the end of the output is written up to the end and waits.
    LzwDecoder decoder(kTiff);
    const Bytes stream = nine({256, 65, 66, 258, 257});
    RunSource source(stream, stream.size());
    Bytes out(3);
    // The four codes before the end code give four bytes. Code 258 is worth two, of which one fits
    // in the output, so one stays pending.
    size_t written = 0;
    EXPECT_EQ(decoder.read(source, out.data(), 3, written), LzwStatus::ok);
    EXPECT_EQ(out, (Bytes{65, 66, 65}));
    EXPECT_EQ(decoder.pending(), 1u);
}

// After 253 new entries (the next free entry 511) TIFF reads 10-bit codes; GIF only after 254.
TEST(Lzw, WidthGrowsEarlyOrDeferred) {
    for (const bool early : {true, false}) {
        std::vector<std::pair<uint32_t, int>> codes = {{256, 9}};
        // 254 literals define 253 entries (258 .. 510).
        for (int i = 0; i < 254; ++i) codes.emplace_back(static_cast<uint32_t>(i % 200), 9);
        // At this point the next free entry is 511, which is 512 - 1, so only early change has
        // widened. The literal 65 brings it to 512, and the end code is 10 bits wide in both
        // modes.
        const int width = early ? 10 : 9;
        codes.emplace_back(65, width);
        codes.emplace_back(257, early ? 10 : 10);
        LzwOptions o = early ? kTiff : kGif8;
        // Both modes are packed LSB-first here, so the bit order is overridden and early change
        // decides the widths.
        o.bitOrder = BitOrder::lsbFirst;
        const Decoded d = decodeAll(pack(codes, BitOrder::lsbFirst), o, 1000, 1000);
        ASSERT_EQ(d.bytes.size(), 255u) << early;
        EXPECT_EQ(d.bytes.back(), 65) << early;
        EXPECT_EQ(d.status, LzwStatus::endCode) << early;
    }
}

TEST(Lzw, TiffFullTableFailsAfterItsString) {
    // 4096 - 258 entries fill the table; one more code is a failure after its string.
    std::vector<std::pair<uint32_t, int>> codes = {{256, 9}};
    uint32_t next = 258;
    for (int i = 0; i < 4000; ++i) {
        int w = 9;
        while (w < 12 && next >= (1u << w) - 1) ++w;
        codes.emplace_back(static_cast<uint32_t>(i % 256), w);
        // Mirrors the decoder's table, in which the first code after the clear defines nothing.
        // 4000 codes are more than enough to fill it.
        if (i > 0 && next < 4096) ++next;
    }
    const Bytes stream = pack(codes, BitOrder::msbFirst);
    const Decoded d = decodeAll(stream, kTiff, 5000, 5000);
    EXPECT_EQ(d.status, LzwStatus::tableFull);
    // One first literal, 3838 codes that fill the table, and the one that finds it full: 3840
    // bytes.
    EXPECT_EQ(d.bytes.size(), 4096u - 258u + 2u);  // every code's byte, the failing one's too
}

// GIF's cases: LSB-first codes of the frame's code size, no early change.
TEST(Lzw, GifEdgeCases) {
    auto lsb = [](std::vector<std::pair<uint32_t, int>> c) { return pack(c, BitOrder::lsbFirst); };
    struct Case {
        const char* name;
        int codeSize;
        Bytes stream;
        Bytes expected;
        LzwStatus status;
    };
    // With 2-bit literals, 4 is the clear code, 5 the end and 6 the first free entry. With 1-bit
    // literals the first free entry is already 4, the limit of 2-bit codes, so the width becomes 3
    // right after the first literal and before any entry exists.
    const Case cases[] = {
        {"KwKwK", 2, lsb({{4, 3}, {1, 3}, {6, 3}, {5, 3}}), {1, 1, 1}, LzwStatus::endCode},
        {"a code beyond the entry being defined",
         2,
         lsb({{4, 3}, {1, 3}, {7, 3}}),
         {1},
         LzwStatus::invalidCode},
        {"a table code with no previous code",
         2,
         lsb({{4, 3}, {6, 3}}),
         {},
         LzwStatus::invalidCode},
        {"no clear at the start",
         2,
         lsb({{1, 3}, {2, 3}, {6, 3}, {5, 3}}),
         {1, 2, 1, 2},
         LzwStatus::endCode},
        {"clear after clear", 2, lsb({{4, 3}, {4, 3}, {3, 3}, {5, 3}}), {3}, LzwStatus::endCode},
        {"the data runs out", 2, lsb({{4, 3}, {1, 3}}), {1}, LzwStatus::endOfData},
        {"code size 12 reads nothing", 12, {0xFF, 0xFF}, {}, LzwStatus::invalidCode},
        {"code size 255 reads nothing", 255, {0xFF, 0xFF}, {}, LzwStatus::invalidCode},
        {"code size 1 widens after the first code",
         1,
         lsb({{2, 2}, {1, 2}, {0, 3}, {4, 3}, {3, 3}}),
         {1, 0, 1, 0},
         LzwStatus::endCode},
    };
    for (const Case& c : cases) {
        const Decoded d = decodeAll(c.stream, {.minCodeSize = c.codeSize}, 100, 100);
        EXPECT_EQ(d.bytes, c.expected) << c.name;
        EXPECT_EQ(d.status, c.status) << c.name;
    }
}

// Once the table is full GIF takes no new entries and goes on with 12-bit codes (a deferred
// clear).
TEST(Lzw, GifFullTableKeepsDecoding) {
    const Bytes data = randomBytes(200000, 256, 5);
    const Bytes stream = encode(data, kGif8, false);
    // The limit equals the data's size, so decoding may stop before the end code, and only the
    // bytes are compared.
    const Decoded d = decodeAll(stream, kGif8, data.size(), 4096);
    EXPECT_EQ(d.bytes, data);
}

}  // namespace
}  // namespace codec
