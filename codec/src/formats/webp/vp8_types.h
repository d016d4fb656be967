#pragma once

#include <array>
#include <cstdint>

namespace codec {

// The records of the lossy decoder: frame and segment headers, quantisation, probabilities,
// per-macroblock filter parameters and the per-column parsing state.

// The first partition's size, from the frame tag; the tag's other fields are only tested.
struct VP8FrameHeader {
    uint32_t partitionLength = 0;
};

struct VP8SegmentHeader {
    bool enabled = false;
    bool updateMap = false;
    // True: the per-segment values replace the frame's values; false: they are added to them.
    bool absoluteValues = true;
    std::array<int8_t, 4> quantizerLevels{};
    std::array<int8_t, 4> filterLevels{};
};

struct VP8FilterHeader {
    bool simple = false;
    int filterLevel = 0;  // 0..63
    int sharpness = 0;    // 0..7
    bool useLfDelta = false;
    std::array<int32_t, 4> refLfDeltas{};
    std::array<int32_t, 4> modeLfDeltas{};
};

// Dequantisation factors of one segment: [0] for coefficient 0 (DC), [1] for the others (AC).
struct VP8QuantMatrix {
    std::array<int32_t, 2> y1Factors{};
    std::array<int32_t, 2> y2Factors{};
    std::array<int32_t, 2> uvFactors{};
};

// The 11 token probabilities of each of the 3 contexts of one coefficient band.
struct VP8BandProbas {
    std::array<std::array<uint8_t, 11>, 3> contextProbs{};
};

struct VP8Proba {
    std::array<uint8_t, 3> segmentProbs{255, 255, 255};
    // [block type][band]
    std::array<std::array<VP8BandProbas, 8>, 4> coeffProbs{};
};

// Loop-filter parameters of one macroblock. A filterLimit of 0 leaves the macroblock unfiltered;
// its macroblock edges use filterLimit + 4.
struct VP8FInfo {
    int filterLimit = 0;
    int interiorLimit = 0;
    bool filterInner = false;
    int hevThreshold = 0;  // 0, 1 or 2
};

// Non-zero context of a neighbour: luma blocks in bits 0-3, U in 4-5, V in 6-7; nzDcFlag for the
// second-order luma DC block.
struct VP8MB {
    int nzFlags = 0;
    int nzDcFlag = 0;
};

// One parsed macroblock of the row being decoded.
struct VP8MBData {
    // Dequantised: 16 luma blocks, then 4 U and 4 V blocks, 16 each in raster order.
    std::array<int16_t, 384> coefficients{};
    bool isIntra4x4 = false;
    std::array<uint8_t, 16> yModes{};  // sub-block modes, or the whole-block mode in [0]
    uint8_t uvMode = 0;
    // A 2-bit transform code per luma block, block 0 in bits 30-31.
    uint32_t nonZeroY = 0;
    // The codes of the U blocks in bits 0-7 and of the V blocks in bits 8-15, first block highest.
    uint32_t nonZeroUV = 0;
};

// The unfiltered bottom sample row of the macroblock above.
struct VP8TopSamples {
    std::array<uint8_t, 16> y{};
    std::array<uint8_t, 8> u{};
    std::array<uint8_t, 8> v{};
};

// Prediction modes, shared by sub-blocks, whole luma blocks and chroma; the whole-block modes use
// 0-3 and, at the frame's edges, the three DC variants.
enum VP8Mode : uint8_t {
    kDcPred = 0,
    kTmPred = 1,
    kVePred = 2,
    kHePred = 3,
    kRdPred = 4,
    kVrPred = 5,
    kLdPred = 6,
    kVlPred = 7,
    kHdPred = 8,
    kHuPred = 9,
    kDcPredNoTop = 4,
    kDcPredNoLeft = 5,
    kDcPredNoTopLeft = 6,
};

}  // namespace codec
