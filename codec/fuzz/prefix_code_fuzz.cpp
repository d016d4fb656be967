// Builds prefix-code tables from arbitrary code lengths and decodes arbitrary bits through them:
// the measured size must match the built one, and every decoded symbol must have a length and
// consume exactly that many bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "util/bit_reader.h"
#include "util/prefix_code.h"

namespace {

template <typename Reader>
void decodeAll(const std::vector<codec::PrefixCodeEntry>& table, int rootBits,
               const std::vector<uint8_t>& lengths, std::span<const uint8_t> bits) {
    Reader reader(bits);
    for (int i = 0; i < 4096 && !reader.eos(); ++i) {
        reader.fill();
        const uint64_t before = reader.bitPosition();
        const int symbol = codec::readPrefixSymbol(table.data(), rootBits, reader);
        if (symbol < 0 || static_cast<size_t>(symbol) >= lengths.size() || lengths[symbol] == 0) {
            std::abort();
        }
        // A lone symbol decodes with no bits.
        const bool single = static_cast<int>(table[0].bits) == 0;
        const uint64_t want = single ? 0 : lengths[symbol];
        if (!reader.eos() && reader.bitPosition() - before != want) std::abort();
        if (single) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace codec;
    if (size < 3) return 0;
    const int rootBits = 1 + data[0] % 10;
    const size_t numSymbols = 1 + (static_cast<size_t>(data[1]) << 2 | (data[2] & 3));
    std::vector<uint8_t> lengths(numSymbols, 0);
    size_t i = 3;
    // Two lengths per byte, 0 to 15 each.
    for (size_t s = 0; s < numSymbols && i < size; s += 2, ++i) {
        lengths[s] = data[i] & 15;
        if (s + 1 < numSymbols) lengths[s + 1] = data[i] >> 4;
    }
    const int measured = buildPrefixCodeTable({}, rootBits, lengths);
    if (measured == 0) return 0;
    const std::span<const uint8_t> bits(data + i, size - i);
    for (const BitOrder order : {BitOrder::lsbFirst, BitOrder::msbFirst}) {
        std::vector<PrefixCodeEntry> table(measured);
        if (buildPrefixCodeTable(table, rootBits, lengths, order) != measured) std::abort();
        if (order == BitOrder::lsbFirst) {
            decodeAll<LsbBitReader>(table, rootBits, lengths, bits);
        } else {
            decodeAll<MsbBitReader>(table, rootBits, lengths, bits);
        }
    }
    return 0;
}
