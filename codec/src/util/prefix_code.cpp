#include "util/prefix_code.h"

#include <array>
#include <utility>
#include <vector>

namespace codec {
namespace {

// The code after `key` among codes of length `len`, where keys are stored bit-reversed: adds 1
// at bit len - 1 and carries towards bit 0.
uint32_t nextKey(uint32_t key, int len) {
    uint32_t step = 1u << (len - 1);
    while (key & step) step >>= 1;
    return step ? (key & (step - 1)) + step : key;
}

// Writes `entry` at table[end - step], table[end - 2·step], … down to table[0 or above].
void replicate(PrefixCodeEntry* table, int step, int end, PrefixCodeEntry entry) {
    do {
        end -= step;
        table[end] = entry;
    } while (end > 0);
}

// Bits of the second-level table that starts with the codes of length `len`: the smallest that
// holds every code still to be placed under this root prefix.
int nextTableBits(const std::array<int, maxPrefixCodeLength + 1>& count, int len, int rootBits) {
    int left = 1 << (len - rootBits);
    while (len < maxPrefixCodeLength) {
        left -= count[len];
        if (left <= 0) break;
        ++len;
        left <<= 1;
    }
    return len - rootBits;
}

uint32_t reverseBits(uint32_t v, int width) {
    uint32_t r = 0;
    for (int i = 0; i < width; ++i) r |= ((v >> i) & 1u) << (width - 1 - i);
    return r;
}

// Turns one table level of width `bits` from least-significant-first indexing into
// most-significant-first; links keep pointing at their tables.
void reverseTable(PrefixCodeEntry* table, int bits, int rootBits, bool isRoot) {
    const uint32_t size = 1u << bits;
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t j = reverseBits(i, bits);
        if (j > i) std::swap(table[i], table[j]);
    }
    if (!isRoot) return;
    for (uint32_t j = 0; j < size; ++j) {
        if (table[j].bits > rootBits) {
            const uint32_t low = reverseBits(j, bits);
            table[j].value = static_cast<uint16_t>(table[j].value + low - j);
        }
    }
}

int build(PrefixCodeEntry* root, int rootBits, std::span<const uint8_t> codeLengths,
          std::span<uint16_t> sorted) {
    std::array<int, maxPrefixCodeLength + 1> count{};
    for (const uint8_t len : codeLengths) {
        if (len > maxPrefixCodeLength) return 0;
        ++count[len];
    }
    if (count[0] == static_cast<int>(codeLengths.size())) return 0;
    std::array<int, maxPrefixCodeLength + 2> offset{};
    for (int len = 1; len <= maxPrefixCodeLength; ++len) {
        if (count[len] > (1 << len)) return 0;
        offset[len + 1] = offset[len] + count[len];
    }
    // Canonical order: by length, then by symbol.
    for (size_t symbol = 0; symbol < codeLengths.size(); ++symbol) {
        const int len = codeLengths[symbol];
        if (len > 0) sorted[offset[len]++] = static_cast<uint16_t>(symbol);
    }
    const int numCodes = offset[maxPrefixCodeLength + 1];
    const int rootSize = 1 << rootBits;
    if (numCodes == 1) {
        if (root) replicate(root, 1, rootSize, {0, sorted[0]});
        return rootSize;
    }

    int next = 0;  // index into sorted
    uint32_t key = 0;
    int numOpen = 1;
    int tableBits = rootBits;
    int tableSize = rootSize;
    int totalSize = rootSize;
    PrefixCodeEntry* table = root;
    int tableStart = 0;
    // Codes that fit the root table.
    for (int len = 1, step = 2; len <= rootBits; ++len, step <<= 1) {
        numOpen = (numOpen << 1) - count[len];
        if (numOpen < 0) return 0;
        for (; count[len] > 0; --count[len]) {
            if (root) {
                replicate(root + key, step, tableSize, {static_cast<uint8_t>(len), sorted[next]});
            }
            ++next;
            key = nextKey(key, len);
        }
    }
    // Longer codes: one second-level table per root prefix.
    const uint32_t mask = static_cast<uint32_t>(rootSize - 1);
    uint32_t low = ~0u;
    for (int len = rootBits + 1, step = 2; len <= maxPrefixCodeLength; ++len, step <<= 1) {
        numOpen = (numOpen << 1) - count[len];
        if (numOpen < 0) return 0;
        for (; count[len] > 0; --count[len]) {
            if ((key & mask) != low) {
                tableStart += tableSize;
                tableBits = nextTableBits(count, len, rootBits);
                tableSize = 1 << tableBits;
                totalSize += tableSize;
                low = key & mask;
                if (root) {
                    table = root + tableStart;
                    root[low] = {static_cast<uint8_t>(tableBits + rootBits),
                                 static_cast<uint16_t>(tableStart - static_cast<int>(low))};
                }
            }
            if (root) {
                replicate(table + (key >> rootBits), step, tableSize,
                          {static_cast<uint8_t>(len - rootBits), sorted[next]});
            }
            ++next;
            key = nextKey(key, len);
        }
    }
    if (numOpen != 0) return 0;  // incomplete
    return totalSize;
}

}  // namespace

int buildPrefixCodeTable(std::span<PrefixCodeEntry> table, int rootBits,
                         std::span<const uint8_t> codeLengths, BitOrder order) {
    if (rootBits < 1 || rootBits > maxPrefixCodeLength ||
        codeLengths.size() > static_cast<size_t>(maxPrefixCodeSymbols)) {
        return 0;
    }
    std::array<uint16_t, 2560> local;
    std::vector<uint16_t> heap;
    std::span<uint16_t> sorted(local);
    if (codeLengths.size() > local.size()) {
        heap.resize(codeLengths.size());
        sorted = heap;
    }
    const int size = build(nullptr, rootBits, codeLengths, sorted);
    if (size == 0 || table.empty()) return size;
    if (table.size() < static_cast<size_t>(size)) return 0;
    build(table.data(), rootBits, codeLengths, sorted);
    if (order == BitOrder::msbFirst) {
        PrefixCodeEntry* root = table.data();
        reverseTable(root, rootBits, rootBits, true);
        // Second-level tables follow the root in order; each one's width is in its link.
        for (int pos = 1 << rootBits; pos < size;) {
            int bits = 0;
            for (int j = 0; j < (1 << rootBits); ++j) {
                if (root[j].bits > rootBits && j + root[j].value == pos) {
                    bits = root[j].bits - rootBits;
                    break;
                }
            }
            if (bits == 0) break;
            reverseTable(root + pos, bits, rootBits, false);
            pos += 1 << bits;
        }
    }
    return size;
}

}  // namespace codec
