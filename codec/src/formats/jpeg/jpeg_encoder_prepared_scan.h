#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "formats/jpeg/jpeg_encoder_packed_bits.h"
#include "formats/jpeg/jpeg_encoder_scan.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "util/output_buffer.h"

namespace codec {

// The quality-independent work of a scan done once. Images up to
// kJpegPreparedCoefficientPixels keep their DCT coefficients as 16-bit steps (see
// jpeg_encoder_steps.h) and only quantise and code per quality, and so do larger ones whose row
// storage takes enough of the steps (those of a moved-in RGB image); other large ones keep the
// level-shifted samples (one byte per sample instead of two) and redo the DCT per quality.
// Either way encode() writes the same bytes as encodeJpegScan.
inline constexpr int64_t kJpegPreparedCoefficientPixels = int64_t{1} << 25;

// The threads the prepared scan uses: those of the shared pool, the caller included.
int jpegEncoderThreads();
// Parts of a scan coded on threads of their own have at least this many rows of blocks.
inline constexpr int kJpegMinRowsPerPart = 16;

// Storage the coding of a prepared scan reuses from one quality to the next: the scan's bits,
// without stuffing, and those of the parts coded on other threads.
struct JpegScanBits {
    JpegPackedBits scan;
    std::vector<JpegPackedBits> parts;
};

class JpegPreparedScan {
  public:
    // The transform runs on up to `threads` threads. `rowStorage`, when given, is where `rows`
    // reads its pixels from, row y at y x rowStride and each row once, in order: rows already
    // read are not needed again, so the steps of the last rows of blocks are kept there instead
    // of in new memory, as far as they fit behind the reading. It must outlive the scan.
    JpegPreparedScan(JpegPixelRows& rows, int64_t coefficientPixelLimit,
                     int threads = jpegEncoderThreads(), std::span<uint8_t> rowStorage = {},
                     size_t rowStride = 0);
    // Writes the scan data, coding parts of the image on up to `threads` threads; the bytes do
    // not depend on the number of threads. Once the output (with what `out` held before) is
    // known to pass `stopAfter` bytes, stops and returns false, leaving `out` incomplete: a size
    // search only needs to know that a quality does not fit.
    bool encode(OutputBuffer& out, const JpegScanTables& tables, int threads = jpegEncoderThreads(),
                size_t stopAfter = std::numeric_limits<size_t>::max()) const;
    // The scan's bits before stuffing, completed to a byte, in bits.scan: what encode() writes
    // once stuffed (writeJpegStuffed). Stops and returns false, leaving them incomplete, once
    // they pass `budget` bytes, which the stuffed bytes then pass too. Like encode(), it serves
    // one caller at a time: the steps of a row change while the row is coded.
    bool code(JpegScanBits& bits, const JpegScanTables& tables, int threads = jpegEncoderThreads(),
              size_t budget = std::numeric_limits<size_t>::max()) const;
    bool keepsCoefficients() const { return keepsSteps_; }
    // Bytes held, and those of them kept in the row storage.
    size_t memoryBytes() const;
    size_t reusedBytes() const;
    // Coefficients kept as floats beside the steps.
    size_t escapedCoefficients() const { return escapes_.size(); }

  private:
    // The escapes that one part of a batch finds, and the blocks that have any.
    struct FoundEscapes {
        std::vector<JpegStepEscape> escapes;
        std::vector<size_t> blocks;
    };
    // What the parts of one coding share, and one part's check after each of its rows.
    struct Budget;
    class PartStop;

    // Allocates the steps (keepsSteps_) or the samples, as the limit and the row storage allow.
    void chooseStorage(int height, int64_t coefficientPixelLimit, std::span<uint8_t> rowStorage,
                       size_t rowStride);
    // Reads the rows a batch of rows of blocks at a time, each batch transformed to steps in
    // parts on up to `threads` threads.
    void transformToSteps(JpegPixelRows& rows, int threads);
    // Transforms rows [begin, end) of a batch whose first row of blocks is `first`.
    void transformRows(const int8_t* batch, int first, int begin, int end, FoundEscapes& found);
    // Codes part `part` of `parts` of the rows of blocks, from the DC values `start`, until the
    // coding passes its budget (false).
    bool codePart(JpegPackedBits& bits, int part, int parts, const int32_t start[3],
                  const JpegScanTables& tables, const JpegStepTable& steps, Budget& budget) const;
    // Codes the rows of blocks [begin, end), asking stop() after each; false when it said so.
    template <typename Stop>
    bool codeRows(JpegPackedBits& bits, int begin, int end, const JpegScanTables& tables,
                  const JpegStepTable& steps, int32_t predictors[3], Stop&& stop) const;
    // Codes the row of blocks `blockRow`, which has escaped coefficients, in one run of the
    // step coder: their steps in the storage are replaced for the time being by stand-ins that
    // quantise to their values at this quality (jpegEscapeStep). False, and nothing coded or
    // changed, when a value is beyond the steps' range.
    bool codeRowWithEscapeSteps(JpegPackedBits& bits, int blockRow, const JpegScanTables& tables,
                                const JpegStepCoding& coding, int32_t predictors[3]) const;
    // Codes such a row a run of blocks at a time, and each escaped block from its quantised
    // values.
    void codeRowAroundEscapes(JpegPackedBits& bits, int blockRow, const JpegScanTables& tables,
                              const JpegStepCoding& coding, int32_t predictors[3]) const;
    // The quantised Y, Cb and Cr blocks at one position, from the steps.
    void quantizeSteps(size_t block, const JpegScanTables& tables, const JpegStepTable& steps,
                       int32_t zigzag[3][64], uint64_t nonZero[3]) const;
    // The first block in [from, end) with an escaped coefficient, or end.
    size_t nextEscapedBlock(size_t from, size_t end) const;
    // The rows of blocks at the end whose steps can be kept in rowStorage.
    int reusableBlockRows(int height, std::span<uint8_t> rowStorage, size_t rowStride) const;
    // The samples of a row of blocks.
    size_t stripSamples() const { return static_cast<size_t>(24) * stride_; }
    // The steps of the first block of a row of blocks.
    int16_t* rowSteps(int blockRow) const {
        const size_t row = static_cast<size_t>(blocksX_) * 192;
        return blockRow < splitRow_ ? steps_.get() + blockRow * row
                                    : reused_ + (blockRow - splitRow_) * row;
    }
    // A lower bound on the bits of the code of rows of blocks [r, end) with these tables, at
    // index r - from, for every r in [from, end] (0 for r = end); from the steps alone.
    std::vector<uint64_t> fewestBitsFrom(int from, int end, const JpegScanTables& tables,
                                         const JpegStepTable& steps) const;
    // The DC predictors at the start of a row of blocks: the quantised DC values of the last
    // blocks of the row before.
    void predictorsBefore(int blockRow, const JpegScanTables& tables, const JpegStepTable& steps,
                          int32_t predictors[3]) const;

    int blocksX_ = 0;
    int blocksY_ = 0;
    int stride_ = 0;
    size_t blocks_ = 0;
    // Left uninitialised until written and, on Linux, in huge pages (allocateHugePageBlock):
    // touching hundreds of megabytes page by page costs more than a whole encode. Per block the
    // Y, Cb and Cr steps in zigzag order, or per row of blocks the three planes of a JpegStrip.
    // The steps of the rows of blocks from splitRow_ on are in the row storage (reused_).
    struct Free {
        void operator()(void* p) const;
    };
    bool keepsSteps_ = false;
    int splitRow_ = 0;
    std::unique_ptr<int16_t[], Free> steps_;
    int16_t* reused_ = nullptr;
    std::unique_ptr<int8_t[], Free> samples_;
    // The escaped coefficients by index, and a bit per block that has any.
    std::vector<JpegStepEscape> escapes_;
    std::vector<uint64_t> escapedBlocks_;
};

}  // namespace codec
