#include "formats/exr/exr_huffman.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "util/image_exception.h"

namespace codec {

namespace {

constexpr int kDecodeBits = 14;
constexpr size_t kDecodeSize = size_t{1} << kDecodeBits;
constexpr uint32_t kMaxSymbol = 65536;  // the run-length symbol may be one past the values
constexpr int kShortZeroRun = 59;       // 59..62: runs of 2..5 zero lengths
constexpr int kLongZeroRun = 63;        // 63 + 8 bits: runs of 6..261 zero lengths
constexpr int kLongZeroRunMin = 6;
constexpr size_t kMultiMinValues = kDecodeSize;

[[noreturn]] void fail(const char* what) {
    throw ImageException(std::string("Error in Huffman-encoded data (") + what + ").");
}

uint32_t readLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Its own reader, not util/bit_reader.h: codes run to 58 bits, past its 32-bit reads.
// Reads a stream MSB first from absolute bit positions; bits past its end read as 0.
class BitPeeker {
  public:
    explicit BitPeeker(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The 64 bits from bit position pos, the first in the top bit.
    uint64_t peek(uint64_t pos) const {
        const size_t b = pos >> 3;
        const unsigned sh = pos & 7;
        uint64_t hi = 0;
        uint8_t next = 0;
        if (b + 9 <= bytes_.size()) {
            uint8_t raw[8];
            std::memcpy(raw, bytes_.data() + b, 8);
            for (uint8_t byte : raw) hi = (hi << 8) | byte;
            next = bytes_[b + 8];
        } else {
            for (size_t k = 0; k < 8; ++k) hi = (hi << 8) | at(b + k);
            next = at(b + 8);
        }
        return sh == 0 ? hi : (hi << sh) | (next >> (8 - sh));
    }

  private:
    uint8_t at(size_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    std::span<const uint8_t> bytes_;
};

}  // namespace

void ExrHuffman::uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out) {
    ExrHuffmanTables tables;
    uncompress(compressed, out, tables);
}

void ExrHuffman::uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out,
                            ExrHuffmanTables& tables, std::optional<Loop> loop) {
    if (compressed.empty()) {
        if (out.empty()) return;
        throw ImageException("Incomplete huffman data");
    }
    if (compressed.size() < 20) throw std::out_of_range("PIZ Huffman header cut short");
    const uint32_t im = readLe32(compressed.data());
    const uint32_t iM = readLe32(compressed.data() + 4);
    const uint64_t nBits = readLe32(compressed.data() + 12);
    if (im > kMaxSymbol || iM > kMaxSymbol) throw ImageException("Invalid huffman table size");
    // Every block starts from empty tables; only the symbols of the last block need clearing.
    std::vector<uint64_t>& code = tables.code;
    if (code.size() != kMaxSymbol + 1) code.assign(kMaxSymbol + 1, 0);
    for (uint32_t symbol : tables.used) code[symbol] = 0;
    tables.used.clear();
    tables.table.assign(kDecodeSize, ExrHufDec{});
    tables.longCodes.clear();
    const size_t ni = compressed.size() - 20;
    const size_t used = unpackEncTable(compressed.subspan(20), ni, im, iM, code, tables.used);
    canonicalCodeTable(code, tables.used);
    const size_t left = compressed.size() - 20 - used;
    if (nBits > 8 * static_cast<uint64_t>(left)) {
        throw ImageException("Error in header for Huffman-encoded data (invalid number of bits).");
    }
    buildDecTable(tables);
    // Filling the three-code slots costs about what they save on 16384 values.
    const Loop chosen = loop.value_or(out.size() >= kMultiMinValues ? Loop::multi : Loop::wide);
    if (chosen == Loop::multi) buildMultiTable(tables, iM);
    decode(tables, chosen, compressed.subspan(20 + used, (nBits + 7) / 8), nBits, iM, out);
}

size_t ExrHuffman::unpackEncTable(std::span<const uint8_t> bytes, size_t ni, uint32_t im,
                                  uint32_t iM, std::vector<uint64_t>& code,
                                  std::vector<uint32_t>& usedSymbols) {
    size_t taken = 0;
    uint64_t buffer = 0;
    int count = 0;
    const auto bits = [&](int n) -> uint32_t {
        while (count < n) {
            if (taken >= bytes.size()) fail("unexpected end of code table data");
            buffer = (buffer << 8) | bytes[taken++];
            count += 8;
        }
        count -= n;
        return static_cast<uint32_t>((buffer >> count) & ((uint64_t{1} << n) - 1));
    };
    const auto zeroRun = [&](uint32_t& symbol, uint32_t run) {
        if (uint64_t{symbol} + run > uint64_t{iM} + 1) fail("code table is longer than expected");
        std::fill_n(code.begin() + symbol, run, 0);
        symbol += run - 1;
    };
    for (uint32_t symbol = im; symbol <= iM; ++symbol) {
        if (taken > ni) fail("unexpected end of code table data");
        const uint32_t l = bits(6);
        if (l == kLongZeroRun) {
            if (taken > ni) fail("unexpected end of code table data");
            zeroRun(symbol, bits(8) + kLongZeroRunMin);
        } else if (l >= kShortZeroRun) {
            zeroRun(symbol, l - kShortZeroRun + 2);
        } else {
            code[symbol] = l;
            if (l > 0) usedSymbols.push_back(symbol);
        }
    }
    return taken;
}

// Symbols without a length keep code 0.
void ExrHuffman::canonicalCodeTable(std::vector<uint64_t>& code, std::span<const uint32_t> used) {
    uint64_t n[59] = {};
    for (uint32_t symbol : used) ++n[code[symbol]];
    uint64_t c = 0;
    for (int l = 58; l > 0; --l) {
        const uint64_t next = (c + n[l]) >> 1;
        n[l] = c;
        c = next;
    }
    for (uint32_t symbol : used) {
        const uint64_t l = code[symbol];
        code[symbol] = l | (n[l]++ << 6);
    }
}

void ExrHuffman::buildDecTable(ExrHuffmanTables& tables) {
    std::vector<ExrHufDec>& table = tables.table;
    std::vector<ExrLongCode>& longCodes = tables.longCodes;
    for (uint32_t symbol : tables.used) {
        const uint64_t c = tables.code[symbol] >> 6;
        const int l = static_cast<int>(tables.code[symbol] & 63);
        if (c >> l) fail("invalid code table entry");
        if (l > kDecodeBits) {
            const uint32_t slot = static_cast<uint32_t>(c >> (l - kDecodeBits));
            if (table[slot].codeLength) fail("invalid code table entry");
            table[slot].symbol++;
            longCodes.push_back({c, symbol, static_cast<uint32_t>(l)});
        } else {
            const size_t first = static_cast<size_t>(c) << (kDecodeBits - l);
            const size_t span = size_t{1} << (kDecodeBits - l);
            for (size_t i = first; i < first + span; ++i) {
                if (table[i].codeLength || table[i].symbol) fail("invalid code table entry");
                table[i].codeLength = static_cast<uint32_t>(l);
                table[i].symbol = symbol;
            }
        }
    }
    // Slot by slot; a stable sort keeps each slot's codes in symbol order, the order they are
    // tried in (a damaged table can make one long code the prefix of another).
    const auto slotOf = [](const ExrLongCode& lc) { return lc.code >> (lc.length - kDecodeBits); };
    std::stable_sort(
        longCodes.begin(), longCodes.end(),
        [&](const ExrLongCode& a, const ExrLongCode& b) { return slotOf(a) < slotOf(b); });
    tables.longFirst.resize(kDecodeSize);
    for (size_t i = longCodes.size(); i-- > 0;) {
        tables.longFirst[slotOf(longCodes[i])] = static_cast<uint32_t>(i);
    }
}

// A code after the first is whole in the slot's bits when it is no longer than the bits left:
// the slot of those bits followed by zeros then holds it, whatever the real bits after them.
// The slots are filled code by code: a code of length l covers 2^(14 − l) slots in a row, and
// the codes after it split those by the bits that follow it.
void ExrHuffman::buildMultiTable(ExrHuffmanTables& tables, uint32_t rlc) {
    tables.multi.resize(kDecodeSize);
    const ExrHufDec* table = tables.table.data();
    uint64_t* multi = tables.multi.data();
    // The code whose bits start `used` bits into a slot, if it fits in the bits left.
    const auto next = [&](size_t rest, uint32_t used, ExrHufDec& slot) {
        slot = table[rest << used];
        return slot.codeLength != 0 && slot.codeLength <= kDecodeBits - used && slot.symbol != rlc;
    };
    ExrHufDec s1, s2, s3;
    for (size_t i = 0; i < kDecodeSize;) {
        if (!next(i, 0, s1)) {
            multi[i++] = 0;
            continue;
        }
        const uint32_t l1 = s1.codeLength;
        const size_t span1 = kDecodeSize >> l1;
        const uint64_t e1 = uint64_t{s1.symbol} << 16;
        for (size_t m = 0; m < span1;) {
            if (!next(m, l1, s2)) {
                multi[i + m++] = e1 | (uint64_t{1} << 8) | l1;
                continue;
            }
            const uint32_t l2 = l1 + s2.codeLength;
            const size_t span2 = span1 >> s2.codeLength;
            const uint64_t e2 = e1 | (uint64_t{s2.symbol} << 32);
            for (size_t q = 0; q < span2;) {
                if (!next(q, l2, s3)) {
                    multi[i + m + q++] = e2 | (uint64_t{2} << 8) | l2;
                    continue;
                }
                const size_t span3 = span2 >> s3.codeLength;
                std::fill_n(
                    multi + i + m + q, span3,
                    e2 | (uint64_t{s3.symbol} << 48) | (uint64_t{3} << 8) | (l2 + s3.codeLength));
                q += span3;
            }
            m += span2;
        }
        i += span1;
    }
}

namespace {

// The decoding loop's state: a window of the stream's next bits, first bit highest, of which
// `count` are valid; the bits below them are the stream's following bits or zeros. Bits
// consumed so far: 8 × next − count.
class StreamDecoder {
  public:
    StreamDecoder(std::span<const uint8_t> stream, const ExrHuffmanTables& tables, uint32_t rlc,
                  std::span<uint16_t> out)
        : data_(stream.data()),
          size_(stream.size()),
          total_(8 * static_cast<uint64_t>(stream.size())),
          peeker_(stream),
          tables_(tables),
          table_(tables.table),
          rlc_(rlc),
          out_(out.data()),
          at_(out.data()),
          end_(out.data() + out.size()) {}

    // Decodes while at least 14 bits remain; returns the bits consumed.
    uint64_t run(ExrHuffman::Loop loop) {
        if (loop != ExrHuffman::Loop::plain)
            runWhileEightBytesLeft(loop == ExrHuffman::Loop::multi);
        while (total_ - consumed() >= kDecodeBits) {
            fill();
            // With 22 valid bits a short code and a run count are both in the window.
            do {
                const ExrHufDec slot = table_[window_ >> (64 - kDecodeBits)];
                if (slot.codeLength == 0) {
                    longCode();
                    break;
                }
                skip(static_cast<int>(slot.codeLength));
                emit(slot.symbol);
            } while (count_ >= kDecodeBits + 8);
        }
        return consumed();
    }

    // The bits left after run(), up to nBits: each through the slot of its value shifted to
    // 14 bits, where a short code must fit in them.
    void tail(uint64_t pos, uint64_t nBits) {
        while (pos < nBits) {
            const auto remaining = static_cast<int>(nBits - pos);
            const uint64_t value = (peeker_.peek(pos) >> (64 - remaining))
                                   << (kDecodeBits - remaining);
            const ExrHufDec slot = table_[value];
            if (slot.codeLength == 0 || slot.codeLength > static_cast<uint32_t>(remaining)) {
                fail("invalid code");
            }
            pos += slot.codeLength;
            if (slot.symbol != rlc_) {
                value16(slot.symbol);
                continue;
            }
            if (nBits - pos < 8) fail("invalid code");
            repeat(static_cast<uint32_t>(peeker_.peek(pos) >> 56));
            pos += 8;
        }
    }

    size_t written() const { return static_cast<size_t>(at_ - out_); }

  private:
    uint64_t consumed() const { return 8 * static_cast<uint64_t>(next_) - count_; }

    static uint64_t loadBe64(const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return std::endian::native == std::endian::big ? v : __builtin_bswap64(v);
    }

    // The loop of run() while 8 bytes are left to load, in locals: a refill then leaves at least
    // 56 bits in the window and more than 64 in the stream, so no code or run count needs a
    // check of the stream's end. With `multi`, up to three codes at a time where the output
    // has room for them; the rest (and the last values) one at a time, in the same order, so
    // that a failure comes where it would. Long codes go through longCode() on the members.
    void runWhileEightBytesLeft(bool multi) {
        const ExrHufDec* table = table_.data();
        const uint64_t* multiTable = multi ? tables_.multi.data() : nullptr;
        uint64_t window = window_;
        int count = count_;
        size_t next = next_;
        uint16_t* at = at_;
        while (size_ - next >= 8) {
            window |= loadBe64(data_ + next) >> count;
            next += static_cast<size_t>((63 - count) >> 3);
            count |= 56;
            do {
                const uint64_t index = window >> (64 - kDecodeBits);
                if (multiTable && end_ - at >= 4) {
                    const uint64_t codes = multiTable[index];
                    if (codes != 0) {
                        storeThree(at, codes >> 16);
                        at += (codes >> 8) & 0xFF;
                        window <<= codes & 0xFF;
                        count -= static_cast<int>(codes & 0xFF);
                        continue;
                    }
                }
                const ExrHufDec slot = table[index];
                if (slot.codeLength == 0) {
                    window_ = window;
                    count_ = count;
                    next_ = next;
                    at_ = at;
                    longCode();
                    window = window_;
                    count = count_;
                    next = next_;
                    at = at_;
                    break;
                }
                window <<= slot.codeLength;
                count -= static_cast<int>(slot.codeLength);
                if (slot.symbol != rlc_) {
                    if (at == end_) fail("decoded data are longer than expected");
                    *at++ = static_cast<uint16_t>(slot.symbol);
                    continue;
                }
                const auto n = static_cast<uint32_t>(window >> 56);
                window <<= 8;
                count -= 8;
                if (at == out_) throw std::invalid_argument("PIZ run before the first value");
                if (n > static_cast<size_t>(end_ - at)) {
                    fail("decoded data are longer than expected");
                }
                std::fill_n(at, n, at[-1]);
                at += n;
            } while (count >= kDecodeBits + 8);
        }
        window_ = window;
        count_ = count;
        next_ = next;
        at_ = at;
    }

    // The three 16-bit symbols of `symbols`, the first lowest, into at[0..2]; at[3] may be
    // written too (the caller has room for four, and the values after the codes are decoded
    // later or the block fails).
    static void storeThree(uint16_t* at, uint64_t symbols) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(at, &symbols, sizeof symbols);
        } else {
            at[0] = static_cast<uint16_t>(symbols);
            at[1] = static_cast<uint16_t>(symbols >> 16);
            at[2] = static_cast<uint16_t>(symbols >> 32);
        }
    }

    void fill() {
        if (count_ > 56) return;
        if (size_ - next_ >= 8) {
            uint64_t word = 0;
            for (size_t k = 0; k < 8; ++k) word = (word << 8) | data_[next_ + k];
            window_ |= word >> count_;
            const int bytes = (63 - count_) >> 3;
            next_ += static_cast<size_t>(bytes);
            count_ += bytes * 8;
            return;
        }
        while (count_ <= 56 && next_ < size_) {
            window_ |= static_cast<uint64_t>(data_[next_++]) << (56 - count_);
            count_ += 8;
        }
    }

    void skip(int n) {
        window_ <<= n;
        count_ -= n;
    }

    void value16(uint32_t symbol) {
        if (at_ == end_) fail("decoded data are longer than expected");
        *at_++ = static_cast<uint16_t>(symbol);
    }

    void repeat(uint32_t n) {
        if (at_ == out_) throw std::invalid_argument("PIZ run before the first value");
        if (n > static_cast<size_t>(end_ - at_)) fail("decoded data are longer than expected");
        std::fill_n(at_, n, at_[-1]);
        at_ += n;
    }

    // A run's 8-bit count must lie inside the stream.
    void emit(uint32_t symbol) {
        if (symbol != rlc_) {
            value16(symbol);
            return;
        }
        if (count_ < 8) fill();
        if (total_ - consumed() < 8) fail("invalid code");
        const auto n = static_cast<uint32_t>(window_ >> 56);
        skip(8);
        repeat(n);
    }

    // Codes of more than 14 bits (up to 58), compared one by one through an exact look at the
    // stream when the window holds fewer bits.
    void longCode() {
        const auto index = static_cast<uint32_t>(window_ >> (64 - kDecodeBits));
        const uint32_t number = table_[index].symbol;
        if (number == 0) fail("invalid code");
        const uint64_t pos = consumed();
        const uint64_t bits = count_ >= 58 ? window_ : peeker_.peek(pos);
        const ExrLongCode* first = tables_.longCodes.data() + tables_.longFirst[index];
        for (const ExrLongCode& lc : std::span(first, number)) {
            const int l = static_cast<int>(lc.length);
            if (total_ - pos < static_cast<uint64_t>(l) || (bits >> (64 - l)) != lc.code) {
                continue;
            }
            if (l <= count_) {
                skip(l);
            } else {
                // Past the window: restart it at the code's end.
                const uint64_t end = pos + static_cast<uint64_t>(l);
                next_ = static_cast<size_t>(end >> 3);
                window_ = 0;
                count_ = 0;
                fill();
                skip(static_cast<int>(end & 7));
            }
            emit(lc.symbol);
            return;
        }
        fail("invalid code");
    }

    const uint8_t* data_;
    size_t size_;
    uint64_t total_;
    BitPeeker peeker_;
    const ExrHuffmanTables& tables_;
    const std::vector<ExrHufDec>& table_;
    uint32_t rlc_;
    uint16_t* out_;
    uint16_t* at_;
    uint16_t* end_;
    uint64_t window_ = 0;
    int count_ = 0;
    size_t next_ = 0;
};

}  // namespace

// The stream is decoded while at least 14 of its bits remain; the last bits (the stream's
// nBits, without the padding of its last byte) go through the slot of their value shifted to
// 14 bits, and a code there must fit in the bits that remain. A run's 8-bit count must lie
// inside the stream too.
void ExrHuffman::decode(const ExrHuffmanTables& tables, Loop loop, std::span<const uint8_t> stream,
                        uint64_t nBits, uint32_t rlc, std::span<uint16_t> out) {
    StreamDecoder decoder(stream, tables, rlc, out);
    decoder.tail(decoder.run(loop), nBits);
    if (decoder.written() != out.size()) fail("decoded data are shorter than expected");
}

}  // namespace codec
