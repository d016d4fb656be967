/*
 * Builds a Huffman code tree from code counts and symbols, then flattens its short codes into
 * tables indexed by the next bits of a scan. The tree must be complete before the tables are
 * filled, since both fillers read it: one follows each 9-bit index down from the root, the other
 * walks the tree and spreads each code over the indices that begin with it. Codes too long for a
 * table leave zero entries there, which tell the decoder to take a slower path.
 */
#include "formats/jpeg/jpeg_huffman.h"

#include <algorithm>

#include "formats/guard_decode.h"

namespace codec {

namespace {

// The builder's working record: a node and the index of its next free child.
struct Record {
    int32_t node;
    int32_t freeIndex;
};

// The signed value of `size` bits.
int extend(int bits, int size) {
    // A leading 0 bit means a negative value: with size 3, bits 101 give 5 and bits 010 give 2 - 8
    // + 1 = -5.
    return bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
}

void buildLookup(JpegHuffmanTable& table) {
    for (int i = 0; i < 512; ++i) {
        int32_t node = 0;
        uint16_t entry = 0;
        for (int depth = 1; depth <= 9; ++depth) {
            const int32_t child = table.nodes[node].child[(i >> (9 - depth)) & 1];
            // No code begins with these bits, so the entry stays 0, as it does when nine bits end
            // at an inner node.
            if (child == 0) break;
            if (JpegHuffmanTable::isLeaf(child)) {
                entry = static_cast<uint16_t>((depth << 8) | JpegHuffmanTable::leafValue(child));
                break;
            }
            node = child;
        }
        table.lookup[i] = entry;
    }
}

// The value entries of the code `code` of `length` bits for `symbol`: every index that begins
// with the code and, where they fit, its value bits.
void addValueEntries(JpegHuffmanTable& table, int code, int length, int symbol) {
    constexpr int kBits = JpegHuffmanTable::kValueBits;
    const int size = symbol & 15;
    // For symbol 0x12 with a 4-bit code, size is 2 and 6 bits are taken; the 5 bits left over are
    // arbitrary, so each of the four values fills 32 entries.
    if (size > 0 && length + size <= kBits) {
        const int spread = kBits - length - size;
        for (int v = 0; v < (1 << size); ++v) {
            const JpegHuffmanTable::AcValue entry{static_cast<uint8_t>(length + size),
                                                  static_cast<uint8_t>(symbol >> 4),
                                                  static_cast<int16_t>(extend(v, size))};
            const int first = ((code << size) | v) << spread;
            std::fill_n(table.acValues.begin() + first, 1 << spread, entry);
        }
    } else if (symbol == 0) {
        // Other symbols of size 0, such as 0xF0, get no AC entry and are left to the symbol
        // lookup.
        const JpegHuffmanTable::AcValue entry{static_cast<uint8_t>(length),
                                              JpegHuffmanTable::AcValue::kEndOfBlock, 0};
        std::fill_n(table.acValues.begin() + (code << (kBits - length)), 1 << (kBits - length),
                    entry);
    }
    // The same code is also entered as a DC code, where the whole symbol is the size; the limit of
    // 15 leaves out symbols that cannot be one.
    if (symbol <= 15 && length + symbol <= kBits) {
        const int spread = kBits - length - symbol;
        for (int v = 0; v < (1 << symbol); ++v) {
            // Size 0 must not reach extend, which would shift by -1.
            const JpegHuffmanTable::DcValue entry{
                static_cast<uint8_t>(length + symbol),
                static_cast<int16_t>(symbol == 0 ? 0 : extend(v, symbol))};
            const int first = ((code << symbol) | v) << spread;
            std::fill_n(table.dcValues.begin() + first, 1 << spread, entry);
        }
    }
}

// The value entries of every code of at most kValueBits bits, found by walking the tree.
void buildValueEntries(JpegHuffmanTable& table) {
    struct Place {
        int32_t node;
        int code;
        int length;
    };
    // The order of the walk does not matter: no code is a prefix of another, so their index ranges
    // never overlap.
    std::vector<Place> places{{0, 0, 0}};
    while (!places.empty()) {
        const Place p = places.back();
        places.pop_back();
        for (int bit = 0; bit < 2; ++bit) {
            const int32_t child = table.nodes[static_cast<size_t>(p.node)].child[bit];
            const int code = (p.code << 1) | bit;
            if (child == 0) continue;
            if (JpegHuffmanTable::isLeaf(child)) {
                addValueEntries(table, code, p.length + 1, JpegHuffmanTable::leafValue(child));
            } else if (p.length + 1 < JpegHuffmanTable::kValueBits) {
                places.push_back({child, code, p.length + 1});
            }
        }
    }
}

}  // namespace

std::shared_ptr<const JpegHuffmanTable> buildHuffmanTable(std::span<const uint8_t, 16> counts,
                                                          std::span<const uint8_t> values,
                                                          bool acValues) {
    auto table = std::make_shared<JpegHuffmanTable>();
    table->nodes.emplace_back();  // the root
    // Stopping at the longest used length avoids growing a chain of empty nodes; with no codes at
    // all the tree is just the root and every table entry stays 0.
    int longest = 16;
    while (longest > 0 && counts[longest - 1] == 0) --longest;

    // The stack walk hands out codes in increasing numeric order, shortest first: the stack
    // holds the path of records from the root to where the next code goes.
    std::vector<Record> stack{{0, 0}};
    Record p = stack.back();
    size_t next = 0;
    // Records hold node indices rather than pointers, because adding a node may move the whole
    // list.
    auto newRecord = [&]() {
        const auto index = static_cast<int32_t>(table->nodes.size());
        table->nodes.emplace_back();
        return Record{index, 0};
    };
    for (int length = 1; length <= longest; ++length) {
        for (int j = 0; j < counts[length - 1]; ++j) {
            if (next >= values.size()) throw invalidImageData("Huffman table has too few symbols");
            p = stack.back();
            stack.pop_back();
            // The offset of 1 keeps symbol 0, stored as -1, distinct from an absent child.
            table->nodes[p.node].child[p.freeIndex] = -static_cast<int32_t>(values[next]) - 1;
            table->largestSymbol = std::max(table->largestSymbol, values[next]);
            // Climbs past nodes whose second child was just filled, up to one whose second branch
            // is still open. An empty stack means that the code was all 1 bits: two codes of
            // length 1 already end here.
            while (p.freeIndex > 0) {
                if (stack.empty()) throw invalidImageData("Could not recreate Huffman table");
                p = stack.back();
                stack.pop_back();
            }
            p.freeIndex = 1;
            stack.push_back(p);
            // Goes back down with new nodes until the stack is as deep as the current length, so
            // that its top can take the next code of that length.
            while (static_cast<int>(stack.size()) < length) {
                const Record q = newRecord();
                table->nodes[p.node].child[p.freeIndex] = q.node;
                stack.push_back(q);
                p = q;
            }
            ++next;
        }
        // One level deeper for the next length, which appends a 0 bit to the next code. After the
        // last length this is skipped, as it would leave an empty node.
        if (length < longest) {
            const Record q = newRecord();
            table->nodes[p.node].child[p.freeIndex] = q.node;
            stack.push_back(q);
            p = q;
        }
    }
    buildLookup(*table);
    if (acValues) buildValueEntries(*table);
    return table;
}

}  // namespace codec
