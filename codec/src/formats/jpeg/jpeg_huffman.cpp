#include "formats/jpeg/jpeg_huffman.h"

#include <algorithm>
#include <stdexcept>

namespace codec {

namespace {

// The builder's working record: a node and the index of its next free child.
struct Record {
    int32_t node;
    int32_t freeIndex;
};

// The signed value of the `size` bits that follow a code of `length` bits in the 9-bit index.
int extend(int index, int length, int size) {
    const int bits = (index >> (9 - length - size)) & ((1 << size) - 1);
    return bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
}

void buildLookup(JpegHuffmanTable& table, bool acValues) {
    for (int i = 0; i < 512; ++i) {
        int32_t node = 0;
        uint16_t entry = 0;
        for (int depth = 1; depth <= 9; ++depth) {
            const int32_t child = table.nodes[node].child[(i >> (9 - depth)) & 1];
            if (child == 0) break;
            if (JpegHuffmanTable::isLeaf(child)) {
                entry = static_cast<uint16_t>((depth << 8) | JpegHuffmanTable::leafValue(child));
                break;
            }
            node = child;
        }
        table.lookup[i] = entry;
        if (!acValues || entry == 0) continue;
        const int length = entry >> 8;
        const int symbol = entry & 255;
        const int size = symbol & 15;
        if (size > 0 && length + size <= 9) {
            table.acValues[i] = {static_cast<uint8_t>(length + size),
                                 static_cast<uint8_t>(symbol >> 4),
                                 static_cast<int16_t>(extend(i, length, size))};
        } else if (symbol == 0) {
            table.acValues[i] = {static_cast<uint8_t>(length),
                                 JpegHuffmanTable::AcValue::kEndOfBlock, 0};
        }
        if (symbol <= 15 && length + symbol <= 9) {
            table.dcValues[i] = {static_cast<uint8_t>(length + symbol),
                                 static_cast<int16_t>(symbol == 0 ? 0 : extend(i, length, symbol))};
        }
    }
}

}  // namespace

std::shared_ptr<const JpegHuffmanTable> buildHuffmanTable(std::span<const uint8_t, 16> counts,
                                                          std::span<const uint8_t> values,
                                                          bool acValues) {
    auto table = std::make_shared<JpegHuffmanTable>();
    table->nodes.emplace_back();  // the root
    int longest = 16;
    while (longest > 0 && counts[longest - 1] == 0) --longest;

    // The stack walk hands out codes in increasing numeric order, shortest first: the stack
    // holds the path of records from the root to where the next code goes.
    std::vector<Record> stack{{0, 0}};
    Record p = stack.back();
    size_t next = 0;
    auto newRecord = [&]() {
        const auto index = static_cast<int32_t>(table->nodes.size());
        table->nodes.emplace_back();
        return Record{index, 0};
    };
    for (int length = 1; length <= longest; ++length) {
        for (int j = 0; j < counts[length - 1]; ++j) {
            if (next >= values.size())
                throw std::runtime_error("Huffman table has too few symbols");
            p = stack.back();
            stack.pop_back();
            table->nodes[p.node].child[p.freeIndex] = -static_cast<int32_t>(values[next]) - 1;
            table->largestSymbol = std::max(table->largestSymbol, values[next]);
            while (p.freeIndex > 0) {
                if (stack.empty()) throw std::runtime_error("Could not recreate Huffman table");
                p = stack.back();
                stack.pop_back();
            }
            p.freeIndex = 1;
            stack.push_back(p);
            while (static_cast<int>(stack.size()) < length) {
                const Record q = newRecord();
                table->nodes[p.node].child[p.freeIndex] = q.node;
                stack.push_back(q);
                p = q;
            }
            ++next;
        }
        if (length < longest) {
            const Record q = newRecord();
            table->nodes[p.node].child[p.freeIndex] = q.node;
            stack.push_back(q);
            p = q;
        }
    }
    buildLookup(*table, acValues);
    return table;
}

}  // namespace codec
