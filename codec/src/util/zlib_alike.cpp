#include "util/zlib_alike.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "util/prefix_code.h"

namespace codec {

namespace {

constexpr int kLengthRootBits = 11;
constexpr int kDistanceRootBits = 8;
constexpr int kPrecodeBits = 7;
// zlib's own limits on a dynamic block's declared codes (the header could say 288 and 32).
constexpr int kMaxLengthCodes = 286;
constexpr int kMaxDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
// The most bits a length code, a distance code and their extra bits take.
constexpr int kLongestCode = 48;

constexpr std::array<uint8_t, 29> kLengthExtraBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint8_t, 30> kDistanceExtraBits = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                        4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                        9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<uint8_t, 19> kPrecodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};

// What a code word stands for. Its entry's bits take the symbol's extra bits along: the walk
// needs no values, only where the next code starts.
enum class Kind : uint8_t { literal, length, end, distance, refused, link };

struct Entry {
    uint8_t bits = 0;  // of a link: the second-level table's index bits
    Kind kind = Kind::refused;
    uint16_t next = 0;  // of a link: where its table starts
};

// The entry of each symbol, before its code's bits are added.
struct Symbols {
    std::array<Entry, 288> lengths{};
    std::array<Entry, 32> distances{};
    std::array<Entry, 19> precode{};
    Symbols() {
        for (int s = 0; s < kEndOfBlock; ++s) {
            lengths[static_cast<size_t>(s)] = {0, Kind::literal, 0};
        }
        lengths[kEndOfBlock] = {0, Kind::end, 0};
        // zlib knows no length 286 or 287 and no distance 30 or 31.
        for (int s = kEndOfBlock + 1; s < kMaxLengthCodes; ++s) {
            lengths[static_cast<size_t>(s)] = {kLengthExtraBits[static_cast<size_t>(s - 257)],
                                               Kind::length, 0};
        }
        for (int s = 0; s < kMaxDistanceCodes; ++s) {
            distances[static_cast<size_t>(s)] = {kDistanceExtraBits[static_cast<size_t>(s)],
                                                 Kind::distance, 0};
        }
        for (int s = 0; s < 19; ++s) {
            precode[static_cast<size_t>(s)] = {0, Kind::literal, static_cast<uint16_t>(s)};
        }
    }
};

const Symbols& symbolEntries() {
    static const Symbols symbols;
    return symbols;
}

enum class CodeShape {
    complete,
    empty,      // no code at all
    singleBit,  // one code of one bit: zlib reads only the code word 0
    invalid,    // over-subscribed or otherwise incomplete
};

CodeShape shapeOf(std::span<const uint8_t> lengths) {
    std::array<int, maxPrefixCodeLength + 1> count{};
    for (const uint8_t len : lengths) ++count[len];
    if (count[0] == static_cast<int>(lengths.size())) return CodeShape::empty;
    int64_t room = 1;  // code words of the current length still free
    for (int len = 1; len <= maxPrefixCodeLength; ++len) {
        room = room * 2 - count[len];
        if (room < 0) return CodeShape::invalid;
    }
    if (room == 0) return CodeShape::complete;
    return count[1] == 1 && count[0] == static_cast<int>(lengths.size()) - 1 ? CodeShape::singleBit
                                                                             : CodeShape::invalid;
}

// Entries a table can need: its root and the second-level tables of 288 length or 32 distance
// symbols of at most 15 bits (what zlib's enough.c counts for these roots). A code that needed
// more would only fail the build, which sends the stream to zlib.
constexpr size_t kLengthTableSize = 2342;
constexpr size_t kDistanceTableSize = 402;
constexpr size_t kPrecodeTableSize = size_t{1} << kPrecodeBits;

// The table of a code as zlib reads it: complete codes through the shared builder; a single
// one-bit code takes the word 0 and refuses 1; an empty code refuses every word. Each entry
// takes its symbol's kind and extra bits from `symbols`. False when zlib refuses the code
// itself.
bool buildTable(std::span<Entry> table, std::span<PrefixCodeEntry> scratch, int rootBits,
                std::span<const uint8_t> lengths, const Entry* symbols) {
    const CodeShape shape = shapeOf(lengths);
    if (shape == CodeShape::invalid) return false;
    const size_t rootSize = size_t{1} << rootBits;
    if (shape != CodeShape::complete) {
        std::fill_n(table.begin(), rootSize, Entry{});
        if (shape == CodeShape::singleBit) {
            const auto symbol = std::find(lengths.begin(), lengths.end(), 1) - lengths.begin();
            Entry e = symbols[symbol];
            e.bits = static_cast<uint8_t>(e.bits + 1);
            for (size_t i = 0; i < rootSize; i += 2) table[i] = e;
        }
        return true;
    }
    // Built within the destination's size, so a code that needed more fails rather than overrun it.
    const int size = buildPrefixCodeTable(scratch.first(table.size()), rootBits, lengths);
    if (size == 0) return false;
    for (size_t i = 0; i < static_cast<size_t>(size); ++i) {
        const PrefixCodeEntry& e = scratch[i];
        if (i < rootSize && e.bits > rootBits) {
            table[i] = {static_cast<uint8_t>(e.bits - rootBits), Kind::link,
                        static_cast<uint16_t>(i + e.value)};
        } else {
            Entry leaf = symbols[e.value];
            leaf.bits = static_cast<uint8_t>(leaf.bits + e.bits);
            table[i] = leaf;
        }
    }
    return true;
}

// Lets each root entry of a length table that starts with a literal stand for as many literals
// as its index holds whole: runs of literals then take one look-up for several. Entries are
// turned from the last: the literal after the first is read at a lower index, still single.
void chainLiterals(std::span<Entry> table, int rootBits) {
    for (size_t i = size_t{1} << rootBits; i-- > 0;) {
        if (table[i].kind != Kind::literal) continue;
        int bits = table[i].bits;
        for (;;) {
            const Entry& next = table[i >> bits];
            if (next.kind != Kind::literal || next.bits > rootBits - bits) break;
            bits += next.bits;
        }
        table[i].bits = static_cast<uint8_t>(bits);
    }
}

// Bits least significant first through a 64-bit window, refilled a word at a time. Past the
// data it reads zeros and remembers whether any of them were consumed. Kept apart from the
// shared BitReader: this walk runs over every stream that libdeflate reads, so it refills once
// per code without a check per read, and answers for the end once per code.
class Bits {
  public:
    explicit Bits(std::span<const uint8_t> data) : p_(data.data()), end_(p_ + data.size()) {}

    // A whole word of data is left: the window holds no zeros from past the end, and
    // refillWord may run.
    bool wordLeft() const { return end_ - p_ >= 8; }
    void refillWord() {
        uint64_t word = 0;
        std::memcpy(&word, p_, 8);  // little-endian machines only, as libdeflate
        window_ |= word << count_;
        p_ += (63 - count_) >> 3;
        count_ |= 56;
    }
    // At least 56 bits in the window.
    void refill() {
        if (wordLeft()) {
            refillWord();
            return;
        }
        while (count_ <= 56) {
            if (p_ < end_) {
                window_ |= uint64_t{*p_++} << count_;
            } else {
                zeros_ += 8;
            }
            count_ += 8;
        }
    }
    uint32_t peek(int n) const { return static_cast<uint32_t>(window_ & ((uint64_t{1} << n) - 1)); }
    int count() const { return count_; }
    // At most what the last refill left.
    void drop(int n) {
        window_ >>= n;
        count_ -= n;
    }
    uint32_t take(int n) {
        refill();
        const uint32_t v = peek(n);
        drop(n);
        return v;
    }
    // Zero bits past the data were consumed: the zeros still unread are the window's last.
    bool pastEnd() const { return zeros_ > count_; }

    // The stored block's bytes after its header, from a byte boundary.
    bool skipStored() {
        drop(count_ & 7);
        const uint32_t length = take(16);
        const uint32_t inverse = take(16);
        if ((length ^ inverse) != 0xFFFF || pastEnd()) return false;
        // The window's whole bytes come first, then the data.
        size_t bytes = length;
        while (bytes > 0 && count_ >= 8) {
            drop(8);
            --bytes;
        }
        if (bytes > static_cast<size_t>(end_ - p_)) return false;
        p_ += bytes;
        window_ = 0;
        count_ = 0;
        return true;
    }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t window_ = 0;
    int count_ = 0;
    int zeros_ = 0;  // zero bits put in past the data
};

struct FixedTables {
    std::array<Entry, kLengthTableSize> lengths{};
    std::array<Entry, kDistanceTableSize> distances{};
    FixedTables() {
        std::array<uint8_t, 288> l{};
        std::fill(l.begin(), l.begin() + 144, uint8_t{8});
        std::fill(l.begin() + 144, l.begin() + 256, uint8_t{9});
        std::fill(l.begin() + 256, l.begin() + 280, uint8_t{7});
        std::fill(l.begin() + 280, l.end(), uint8_t{8});
        std::array<uint8_t, 32> d{};
        d.fill(5);
        std::array<PrefixCodeEntry, kLengthTableSize> scratch;
        const Symbols& symbols = symbolEntries();
        buildTable(lengths, scratch, kLengthRootBits, l, symbols.lengths.data());
        chainLiterals(lengths, kLengthRootBits);
        buildTable(distances, scratch, kDistanceRootBits, d, symbols.distances.data());
    }
};

class Walker {
  public:
    explicit Walker(std::span<const uint8_t> deflate) : bits_(deflate) {}

    bool run() {
        static const FixedTables fixed;
        bool last = false;
        while (!last) {
            last = bits_.take(1) != 0;
            const uint32_t type = bits_.take(2);
            bool ok = false;
            if (type == 0) {
                ok = bits_.skipStored();
            } else if (type == 1) {
                ok = symbols(fixed.lengths.data(), fixed.distances.data());
            } else if (type == 2) {
                ok = dynamicBlock(last);
            }
            if (!ok || bits_.pastEnd()) return false;
        }
        return true;
    }

  private:
    bool dynamicBlock(bool last) {
        const int lengthCodes = static_cast<int>(bits_.take(5)) + 257;
        const int distanceCodes = static_cast<int>(bits_.take(5)) + 1;
        const int precodeLengths = static_cast<int>(bits_.take(4)) + 4;
        if (lengthCodes > kMaxLengthCodes || distanceCodes > kMaxDistanceCodes) return false;
        std::array<uint8_t, 19> pre{};
        for (int i = 0; i < precodeLengths; ++i) {
            pre[kPrecodeOrder[static_cast<size_t>(i)]] = static_cast<uint8_t>(bits_.take(3));
        }
        const Symbols& entries = symbolEntries();
        // zlib takes only a complete code-length code.
        if (shapeOf(pre) != CodeShape::complete ||
            !buildTable(tables_.precode, tables_.scratch, kPrecodeBits, pre,
                        entries.precode.data())) {
            return false;
        }
        const int total = lengthCodes + distanceCodes;
        std::array<uint8_t, kMaxLengthCodes + kMaxDistanceCodes> lens{};
        for (int i = 0; i < total;) {
            bits_.refill();
            const Entry e = tables_.precode[bits_.peek(kPrecodeBits)];
            bits_.drop(e.bits);
            const int symbol = e.next;
            if (symbol < 16) {
                lens[static_cast<size_t>(i++)] = static_cast<uint8_t>(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return false;
                value = lens[static_cast<size_t>(i - 1)];
                repeat = 3 + static_cast<int>(bits_.peek(2));
                bits_.drop(2);
            } else if (symbol == 17) {
                repeat = 3 + static_cast<int>(bits_.peek(3));
                bits_.drop(3);
            } else {
                repeat = 11 + static_cast<int>(bits_.peek(7));
                bits_.drop(7);
            }
            if (repeat > total - i || bits_.pastEnd()) return false;
            std::fill_n(lens.begin() + i, repeat, value);
            i += repeat;
        }
        const std::span<const uint8_t> lengthLens(lens.data(), static_cast<size_t>(lengthCodes));
        const std::span<const uint8_t> distanceLens(lens.data() + lengthCodes,
                                                    static_cast<size_t>(distanceCodes));
        // zlib wants an end-of-block code and a complete length code.
        if (lengthLens[kEndOfBlock] == 0 || shapeOf(lengthLens) != CodeShape::complete) {
            return false;
        }
        // With complete codes, declared within zlib's limits, zlib reads every code word as
        // libdeflate does, so the two end the block at one place. Only the next block's header
        // needs that place: the last block's codes need no walk.
        const CodeShape distanceShape = shapeOf(distanceLens);
        if (distanceShape == CodeShape::invalid) return false;
        if (last && distanceShape == CodeShape::complete) return true;
        if (!buildTable(tables_.lengths, tables_.scratch, kLengthRootBits, lengthLens,
                        entries.lengths.data()) ||
            !buildTable(tables_.distances, tables_.scratch, kDistanceRootBits, distanceLens,
                        entries.distances.data())) {
            return false;
        }
        chainLiterals(tables_.lengths, kLengthRootBits);
        return symbols(tables_.lengths.data(), tables_.distances.data());
    }

    // What one code leaves the block at.
    enum class Step : uint8_t { more, end, refused };

    // The block's codes up to its end; false at one that zlib refuses. While a word of data is
    // left no zeros from past the end can be read; the last codes are read with that check.
    // The window is a local copy meanwhile, so that it stays in registers.
    bool symbols(const Entry* lengths, const Entry* distances) {
        Bits bits = bits_;
        Step step = Step::more;
        while (step == Step::more && bits.wordLeft()) {
            bits.refillWord();
            // Codes while the window holds the longest (48 bits), so a refill serves several.
            do {
                step = code(bits, lengths, distances);
            } while (step == Step::more && bits.count() >= kLongestCode);
        }
        while (step == Step::more) {
            bits.refill();
            step = bits.pastEnd() ? Step::refused : code(bits, lengths, distances);
        }
        bits_ = bits;
        return step == Step::end;
    }

    // One literal run, match or end, with at least kLongestCode bits in the window.
    [[gnu::always_inline]] static Step code(Bits& bits, const Entry* lengths,
                                            const Entry* distances) {
        Entry e = lengths[bits.peek(kLengthRootBits)];
        if (e.kind == Kind::link) {
            bits.drop(kLengthRootBits);
            e = lengths[e.next + bits.peek(e.bits)];
        }
        bits.drop(e.bits);
        if (e.kind == Kind::literal) return Step::more;
        if (e.kind != Kind::length) return e.kind == Kind::end ? Step::end : Step::refused;
        e = distances[bits.peek(kDistanceRootBits)];
        if (e.kind == Kind::link) {
            bits.drop(kDistanceRootBits);
            e = distances[e.next + bits.peek(e.bits)];
        }
        if (e.kind != Kind::distance) return Step::refused;
        bits.drop(e.bits);
        return Step::more;
    }

    // A block's tables, kept by the thread from stream to stream: they are rebuilt for each
    // block, and made anew they would be cleared first.
    struct Tables {
        std::array<PrefixCodeEntry, kLengthTableSize> scratch;
        std::array<Entry, kPrecodeTableSize> precode;
        std::array<Entry, kLengthTableSize> lengths;
        std::array<Entry, kDistanceTableSize> distances;
    };
    static Tables& tables() {
        thread_local Tables t;
        return t;
    }

    Bits bits_;
    Tables& tables_ = tables();
};

}  // namespace

bool zlibReadsAlike(std::span<const uint8_t> stream) {
    if (stream.size() < 6) return false;
    const unsigned header = (unsigned{stream[0]} << 8) | stream[1];
    // Deflate, a window of at most 32 KiB, no preset dictionary, the check bits right.
    if ((header & 0x0F00) != 0x0800 || (header >> 12) > 7 || (header & 0x20) != 0 ||
        header % 31 != 0) {
        return false;
    }
    return Walker(stream.subspan(2)).run();
}

}  // namespace codec
