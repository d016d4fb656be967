#include "formats/exr/exr_huffman.h"

#include <algorithm>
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
                            ExrHuffmanTables& tables) {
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
    if (code.size() != kMaxSymbol + 1) {
        code.assign(kMaxSymbol + 1, 0);
    } else if (tables.usedFirst <= tables.usedLast) {
        std::fill(code.begin() + tables.usedFirst, code.begin() + tables.usedLast + 1, 0);
    }
    tables.usedFirst = im;
    tables.usedLast = iM;
    tables.table.assign(kDecodeSize, ExrHufDec{});
    tables.longCodes.clear();
    const size_t ni = compressed.size() - 20;
    const size_t used = unpackEncTable(compressed.subspan(20), ni, im, iM, code);
    canonicalCodeTable(code, im, iM);
    const size_t left = compressed.size() - 20 - used;
    if (nBits > 8 * static_cast<uint64_t>(left)) {
        throw ImageException("Error in header for Huffman-encoded data (invalid number of bits).");
    }
    buildDecTable(code, im, iM, tables.table, tables.longCodes);
    decode(code, tables.table, tables.longCodes, compressed.subspan(20 + used, (nBits + 7) / 8),
           nBits, iM, out);
}

size_t ExrHuffman::unpackEncTable(std::span<const uint8_t> bytes, size_t ni, uint32_t im,
                                  uint32_t iM, std::vector<uint64_t>& code) {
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
        }
    }
    return taken;
}

// Symbols outside im..iM have no code (length 0).
void ExrHuffman::canonicalCodeTable(std::vector<uint64_t>& code, uint32_t im, uint32_t iM) {
    if (im > iM) return;
    const auto first = code.begin() + im;
    const auto last = code.begin() + iM + 1;
    uint64_t n[59] = {};
    for (auto it = first; it != last; ++it) ++n[*it];
    uint64_t c = 0;
    for (int l = 58; l > 0; --l) {
        const uint64_t next = (c + n[l]) >> 1;
        n[l] = c;
        c = next;
    }
    for (auto it = first; it != last; ++it) {
        const uint64_t l = *it;
        if (l > 0) *it = l | (n[l]++ << 6);
    }
}

void ExrHuffman::buildDecTable(const std::vector<uint64_t>& code, uint32_t im, uint32_t iM,
                               std::vector<ExrHufDec>& table,
                               std::map<uint32_t, std::vector<uint32_t>>& longCodes) {
    for (uint64_t symbol = im; symbol <= iM; ++symbol) {
        const uint64_t c = code[symbol] >> 6;
        const int l = static_cast<int>(code[symbol] & 63);
        if (c >> l) fail("invalid code table entry");
        if (l > kDecodeBits) {
            const uint32_t slot = static_cast<uint32_t>(c >> (l - kDecodeBits));
            if (table[slot].codeLength) fail("invalid code table entry");
            table[slot].symbol++;
            longCodes[slot].push_back(static_cast<uint32_t>(symbol));
        } else if (l > 0) {
            const size_t first = static_cast<size_t>(c) << (kDecodeBits - l);
            const size_t span = size_t{1} << (kDecodeBits - l);
            for (size_t i = first; i < first + span; ++i) {
                if (table[i].codeLength || table[i].symbol) fail("invalid code table entry");
                table[i].codeLength = static_cast<uint32_t>(l);
                table[i].symbol = static_cast<uint32_t>(symbol);
            }
        }
    }
}

namespace {

// The decoding loop's state: a window of the stream's next bits, first bit highest, of which
// `count` are valid; the bits below them are the stream's following bits or zeros. Bits
// consumed so far: 8 × next − count.
class StreamDecoder {
  public:
    StreamDecoder(std::span<const uint8_t> stream, const std::vector<uint64_t>& code,
                  const std::vector<ExrHufDec>& table,
                  const std::map<uint32_t, std::vector<uint32_t>>& longCodes, uint32_t rlc,
                  std::span<uint16_t> out)
        : data_(stream.data()),
          size_(stream.size()),
          total_(8 * static_cast<uint64_t>(stream.size())),
          peeker_(stream),
          code_(code),
          table_(table),
          longCodes_(longCodes),
          rlc_(rlc),
          out_(out.data()),
          at_(out.data()),
          end_(out.data() + out.size()) {}

    // Decodes while at least 14 bits remain; returns the bits consumed.
    uint64_t run() {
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
        if (table_[index].symbol == 0) fail("invalid code");
        const uint64_t pos = consumed();
        const uint64_t bits = count_ >= 58 ? window_ : peeker_.peek(pos);
        for (uint32_t symbol : longCodes_.at(index)) {
            const int l = static_cast<int>(code_[symbol] & 63);
            if (total_ - pos < static_cast<uint64_t>(l) ||
                (bits >> (64 - l)) != code_[symbol] >> 6) {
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
            emit(symbol);
            return;
        }
        fail("invalid code");
    }

    const uint8_t* data_;
    size_t size_;
    uint64_t total_;
    BitPeeker peeker_;
    const std::vector<uint64_t>& code_;
    const std::vector<ExrHufDec>& table_;
    const std::map<uint32_t, std::vector<uint32_t>>& longCodes_;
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
void ExrHuffman::decode(const std::vector<uint64_t>& code, const std::vector<ExrHufDec>& table,
                        const std::map<uint32_t, std::vector<uint32_t>>& longCodes,
                        std::span<const uint8_t> stream, uint64_t nBits, uint32_t rlc,
                        std::span<uint16_t> out) {
    StreamDecoder decoder(stream, code, table, longCodes, rlc, out);
    decoder.tail(decoder.run(), nBits);
    if (decoder.written() != out.size()) fail("decoded data are shorter than expected");
}

}  // namespace codec
