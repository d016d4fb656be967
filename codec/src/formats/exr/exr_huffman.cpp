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

// Writes decoded symbols: a value, or a repeat of the last value.
class SymbolWriter {
  public:
    explicit SymbolWriter(std::span<uint16_t> out) : out_(out) {}

    void value(uint32_t symbol) {
        if (n_ >= out_.size()) fail("decoded data are longer than expected");
        out_[n_++] = static_cast<uint16_t>(symbol);
    }
    void run(uint32_t count) {
        if (n_ == 0) throw std::invalid_argument("PIZ run before the first value");
        if (count > out_.size() - n_) fail("decoded data are longer than expected");
        std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(n_), count, out_[n_ - 1]);
        n_ += count;
    }
    size_t written() const { return n_; }

  private:
    std::span<uint16_t> out_;
    size_t n_ = 0;
};

}  // namespace

void ExrHuffman::uncompress(std::span<const uint8_t> compressed, std::span<uint16_t> out) {
    if (compressed.empty()) {
        if (out.empty()) return;
        throw ImageException("Incomplete huffman data");
    }
    if (compressed.size() < 20) throw std::out_of_range("PIZ Huffman header cut short");
    const uint32_t im = readLe32(compressed.data());
    const uint32_t iM = readLe32(compressed.data() + 4);
    const uint64_t nBits = readLe32(compressed.data() + 12);
    if (im > kMaxSymbol || iM > kMaxSymbol) throw ImageException("Invalid huffman table size");
    std::vector<uint64_t> code(kMaxSymbol + 1, 0);
    std::vector<ExrHufDec> table(kDecodeSize);
    std::map<uint32_t, std::vector<uint32_t>> longCodes;
    const size_t ni = compressed.size() - 20;
    const size_t used = unpackEncTable(compressed.subspan(20), ni, im, iM, code);
    canonicalCodeTable(code);
    const size_t left = compressed.size() - 20 - used;
    if (nBits > 8 * static_cast<uint64_t>(left)) {
        throw ImageException("Error in header for Huffman-encoded data (invalid number of bits).");
    }
    buildDecTable(code, im, iM, table, longCodes);
    decode(code, table, longCodes, compressed.subspan(20 + used, (nBits + 7) / 8), nBits, iM, out);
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

void ExrHuffman::canonicalCodeTable(std::vector<uint64_t>& code) {
    uint64_t n[59] = {};
    for (uint64_t l : code) ++n[l];
    uint64_t c = 0;
    for (int l = 58; l > 0; --l) {
        const uint64_t next = (c + n[l]) >> 1;
        n[l] = c;
        c = next;
    }
    for (uint64_t& entry : code) {
        const uint64_t l = entry;
        if (l > 0) entry = l | (n[l]++ << 6);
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

// The stream is decoded while at least 14 of its bits remain; the last bits (the stream's
// nBits, without the padding of its last byte) go through the slot of their value shifted to
// 14 bits, and a code there must fit in the bits that remain. A run's 8-bit count must lie
// inside the stream too.
void ExrHuffman::decode(const std::vector<uint64_t>& code, const std::vector<ExrHufDec>& table,
                        const std::map<uint32_t, std::vector<uint32_t>>& longCodes,
                        std::span<const uint8_t> stream, uint64_t nBits, uint32_t rlc,
                        std::span<uint16_t> out) {
    const BitPeeker peeker(stream);
    SymbolWriter writer(out);
    const uint64_t total = 8 * static_cast<uint64_t>(stream.size());
    uint64_t pos = 0;
    const auto emit = [&](uint32_t symbol, uint64_t end) {
        if (symbol != rlc) {
            writer.value(symbol);
            return;
        }
        if (end - pos < 8) fail("invalid code");
        const auto count = static_cast<uint32_t>(peeker.peek(pos) >> 56);
        pos += 8;
        writer.run(count);
    };
    while (total - pos >= kDecodeBits) {
        const uint64_t bits = peeker.peek(pos);
        const ExrHufDec& slot = table[bits >> (64 - kDecodeBits)];
        if (slot.codeLength) {
            pos += slot.codeLength;
            emit(slot.symbol, total);
            continue;
        }
        if (slot.symbol == 0) fail("invalid code");
        bool found = false;
        for (uint32_t symbol : longCodes.at(static_cast<uint32_t>(bits >> (64 - kDecodeBits)))) {
            const int l = static_cast<int>(code[symbol] & 63);
            if (total - pos >= static_cast<uint64_t>(l) &&
                (bits >> (64 - l)) == code[symbol] >> 6) {
                pos += l;
                emit(symbol, total);
                found = true;
                break;
            }
        }
        if (!found) fail("invalid code");
    }
    while (pos < nBits) {
        const auto remaining = static_cast<int>(nBits - pos);
        const uint64_t value = (peeker.peek(pos) >> (64 - remaining)) << (kDecodeBits - remaining);
        const ExrHufDec& slot = table[value];
        if (slot.codeLength == 0 || slot.codeLength > static_cast<uint32_t>(remaining)) {
            fail("invalid code");
        }
        pos += slot.codeLength;
        emit(slot.symbol, nBits);
    }
    if (writer.written() != out.size()) fail("decoded data are shorter than expected");
}

}  // namespace codec
