#pragma once

#include <cstdint>
#include <cstring>

#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg/jpeg_huffman.h"

namespace codec {

// Its own reader, not util/bit_reader.h: 0xFF bytes carry stuffed zeros and markers.
// The entropy-coded bits of a scan, most significant first. A refill takes bytes until the
// accumulator holds more than 24 bits; stuffed zeros are dropped and a marker stops the refill
// until the next interval. A plain value type, so that a block decoder can hold a copy in
// registers and store it back once the block is done.
//
// The operations' kWide forms refill until more than 55 bits are held, up to seven bytes at
// once, so that refills come half as often. Every value and every failure stays the same as
// long as no read takes more than 25 bits (each operation still refills below the same count,
// and either refill ends with more than 24 bits or all bits before the stop); only the
// position where an interval's bits end can differ, as it depends on what the refills took
// beyond the bits read. The scan settles that position by the narrow rule (see
// JpegScan::narrowEnd).
struct JpegBitReader {
    const uint8_t* data = nullptr;
    int64_t pos = 0;
    int64_t end = 0;
    uint64_t bits = 0;  // the low `count` bits are the next ones
    int count = 0;
    bool stopped = false;

    // A refill takes bytes while at most this many bits are held.
    template <bool kWide>
    static constexpr int kTopUp = kWide ? 55 : 24;

    template <bool kWide = false>
    [[gnu::always_inline]] void fill() {
        if (count > kTopUp<kWide> || stopped) return;
        if constexpr (kWide) {
            if (end - pos >= 8) {
                // The bytes that the loop below would take, at once, when none is 0xFF. A
                // false find (a borrow from a later 0xFF byte) only sends them to the loop.
                uint64_t word;
                std::memcpy(&word, data + pos, 8);
                word = __builtin_bswap64(word);
                const uint64_t inverted = ~word;
                const uint64_t ff =
                    (inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u;
                const int take = (63 - count) >> 3;
                const int rest = 64 - 8 * take;
                if ((ff >> rest) == 0) {
                    bits = (bits << (8 * take)) | (word >> rest);
                    pos += take;
                    count += 8 * take;
                    return;
                }
            }
        } else if (end - pos >= 4) {
            // Four bytes without 0xFF: the bytes the loop below would take, at once.
            uint32_t word;
            std::memcpy(&word, data + pos, 4);
            word = __builtin_bswap32(word);
            const uint32_t inverted = ~word;
            if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
                const int take = (32 - count) >> 3;
                bits = (bits << (8 * take)) | (word >> (32 - 8 * take));
                pos += take;
                count += 8 * take;
                return;
            }
        }
        fillByBytes<kWide>();
    }

    template <bool kWide = false>
    void fillByBytes() {
        while (count <= kTopUp<kWide> && !stopped) {
            if (pos >= end) {
                stopped = true;
                return;
            }
            const uint8_t b = data[pos];
            if (b == 0xFF) {
                // A marker stops the refill with the position on its 0xFF; a stuffed 0 is
                // dropped.
                if (end - pos < 2 || data[pos + 1] != 0) {
                    stopped = true;
                    return;
                }
                pos += 2;
            } else {
                pos += 1;
            }
            bits = (bits << 8) | b;
            count += 8;
        }
    }

    // Whether every byte before the stop that ends the data is held: the refill has stopped or
    // would stop at once.
    bool heldToStop() const {
        if (stopped || pos >= end) return true;
        return data[pos] == 0xFF && (end - pos < 2 || data[pos + 1] != 0);
    }

    // Bits left over at the end of an interval are dropped.
    void dropBits() {
        bits = 0;
        count = 0;
        stopped = false;
    }

    // 0, 1, or -1 when no bit is left.
    template <bool kWide = false>
    [[gnu::always_inline]] int readBit() {
        if (count == 0) {
            fill<kWide>();
            if (count == 0) return -1;
        }
        --count;
        return static_cast<int>((bits >> count) & 1);
    }

    // n bits, or -1 when fewer are left.
    template <bool kWide = false>
    [[gnu::always_inline]] int64_t receive(int n) {
        if (count < n) {
            fill<kWide>();
            if (count < n) {
                count = 0;
                return -1;
            }
        }
        count -= n;
        return static_cast<int64_t>((bits >> count) & ((uint64_t{1} << n) - 1));
    }

    template <bool kWide = false>
    [[gnu::always_inline]] int64_t receiveAndExtend(int length) {
        if (length == 1) return readBit<kWide>() == 1 ? 1 : -1;
        const int64_t v = receive<kWide>(length);
        if (v < 0) return 0;
        if (v >= (int64_t{1} << (length - 1))) return v;
        return v - (int64_t{1} << length) + 1;
    }

    // The next 9 bits; count must be at least 9.
    [[gnu::always_inline]] uint32_t peek9() const {
        return static_cast<uint32_t>(bits >> (count - 9)) & 511;
    }

    // The next bits that the value entries look at; count must be at least as many.
    [[gnu::always_inline]] uint32_t peekValueBits() const {
        constexpr int kBits = JpegHuffmanTable::kValueBits;
        return static_cast<uint32_t>(bits >> (count - kBits)) & ((1u << kBits) - 1);
    }

    // Where the value lookups refill: the narrow form where decodeHuffman would (the refills
    // must stay the rule's), the wide one before any lookup could fail for want of bits.
    template <bool kWide>
    static constexpr int kLookupRefill = kWide ? JpegHuffmanTable::kValueBits : 9;

    // The symbol, or -1.
    template <bool kWide = false>
    [[gnu::always_inline]] int decodeHuffman(const JpegHuffmanTable& table) {
        if (count < 9) fill<kWide>();
        if (count >= 9) {
            const uint16_t e = table.lookup[peek9()];
            if (e != 0) {
                count -= e >> 8;
                return e & 255;
            }
        }
        // A code longer than 9 bits (or none): walk the tree bit by bit.
        int32_t node = 0;
        for (;;) {
            const int bit = readBit<kWide>();
            if (bit < 0) return -1;
            const int32_t child = table.nodes[static_cast<size_t>(node)].child[bit];
            if (child == 0) return -1;
            if (JpegHuffmanTable::isLeaf(child)) return JpegHuffmanTable::leafValue(child);
            node = child;
        }
    }

    // A DC symbol and its value bits: the difference from the predictor (0 when the data end).
    template <bool kWide = false>
    [[gnu::always_inline]] int64_t decodeDcDifference(const JpegHuffmanTable& dc) {
        // The fill that decodeHuffman would begin with; then code and value from one entry.
        if (count < kLookupRefill<kWide>) fill<kWide>();
        if (count >= JpegHuffmanTable::kValueBits) {
            const JpegHuffmanTable::DcValue fast = dc.dcValues[peekValueBits()];
            if (fast.length != 0) {
                count -= fast.length;
                return fast.value;
            }
        }
        const int t = decodeHuffman<kWide>(dc);
        return t <= 0 ? 0 : receiveAndExtend<kWide>(t);
    }

    // An AC code and its value bits from one lookup, when both lie in the next kValueBits bits:
    // stores value × 2^shift at zig-zag position k + run, moves k past it and answers 1. The
    // end-of-block code answers -1 (in a progressive scan it is a run of one band: the same).
    // 0 when the lookup has no such entry or too few bits are held; the caller then decodes
    // the symbol and its bits one by one, which reads and refills as the lookup would have.
    template <bool kWide = false>
    [[gnu::always_inline]] int acFromLookup(const JpegHuffmanTable& ac, int16_t* coef, int& k,
                                            int shift) {
        if (count < kLookupRefill<kWide>) fill<kWide>();
        if (count < JpegHuffmanTable::kValueBits) return 0;
        // A copy: the coefficient store below must not make the compiler read it again.
        const JpegHuffmanTable::AcValue fast = ac.acValues[peekValueBits()];
        if (fast.length == 0) return 0;
        count -= fast.length;
        if (fast.run == JpegHuffmanTable::AcValue::kEndOfBlock) return -1;
        k += fast.run;
        coef[dctZigZag[static_cast<size_t>(k)]] = static_cast<int16_t>(fast.value * (1 << shift));
        ++k;
        return 1;
    }
};

}  // namespace codec
