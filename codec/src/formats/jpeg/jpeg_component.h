#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "formats/jpeg/jpeg_huffman.h"
#include "util/zeroed_allocator.h"

namespace codec {

using JpegQuantizationTable = std::array<int16_t, 64>;
// The parser's four table slots; components refer to the slots, so a later DQT that overwrites a
// slot also applies to blocks not yet reconstructed.
using JpegQuantizationSlots = std::array<std::optional<JpegQuantizationTable>, 4>;

// The DC value that a scan whose data ran out gives every block it did not reach in its
// interval, kept until the coefficients are next read: a run of scans without data then costs
// one pass over the blocks instead of one per scan.
struct JpegPendingDc {
    bool interleaved = false;  // the range counts MCUs of an interleaved scan, else blocks
    int64_t first = 0;
    int64_t last = 0;  // one past
    int mcusPerLine = 0;
    int16_t value = 0;

    bool covers(const JpegPendingDc& other) const {
        return interleaved == other.interleaved && mcusPerLine == other.mcusPerLine &&
               first <= other.first && last >= other.last;
    }
};

// One component of a JPEG frame: its sampling, block geometry and coefficient store.
struct JpegComponent {
    int id = 0;
    int hSamples = 1;
    int vSamples = 1;
    const JpegQuantizationSlots* quantizationTables = nullptr;
    int quantizationTableIndex = 0;

    int blocksPerLine = 0;  // blocks that cover the component
    int blocksPerColumn = 0;
    int blocksPerLineForMcu = 0;  // blocks that the MCU grid covers
    int blocksPerColumnForMcu = 0;
    // 64 coefficients per block, row by row of blocks; with streaming only one MCU row. Zero
    // pages until a scan writes them: blocks that no scan reaches cost no memory of their own.
    std::vector<int16_t, ZeroedAllocator<int16_t>> coefficients;
    int bandBlockRows = 0;  // block rows held while streaming, else 0

    std::shared_ptr<const JpegHuffmanTable> huffmanTableDC;
    std::shared_ptr<const JpegHuffmanTable> huffmanTableAC;
    int64_t pred = 0;  // DC predictor
    std::optional<JpegPendingDc> pendingDc;

    // Records a pending DC fill; one that it does not cover is written first.
    void deferDc(const JpegPendingDc& fill);
    // Writes the pending DC fill into the coefficients.
    void settleDc();

    // The table slot this component names, or nothing when the slot is empty or out of range.
    const JpegQuantizationTable* quantizationTable() const {
        if (quantizationTableIndex < 0 || quantizationTableIndex > 3) return nullptr;
        const auto& slot = (*quantizationTables)[static_cast<size_t>(quantizationTableIndex)];
        return slot ? &*slot : nullptr;
    }
};

}  // namespace codec
