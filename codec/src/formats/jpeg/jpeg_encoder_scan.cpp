#include "formats/jpeg/jpeg_encoder_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_stuffing.h"
#include "util/huge_pages.h"
#include "util/kernel_set.h"
#include "util/thread_pool.h"
#include "util/uninitialised_allocator.h"

namespace codec {

namespace {

int paddedWidth(int width) {
    return (width + 7) / 8 * 8;
}

// Transforms, quantises and codes one row of blocks held as three planes.
[[gnu::always_inline]] inline void codeStripWith(JpegPackedBits& bits, const int8_t* planes,
                                                 int stride, int blocksX, const JpegScanTables& t,
                                                 int32_t predictors[3]) {
    alignas(32) int16_t zigzag[64];
    bits.reserve(static_cast<size_t>(blocksX) * 3 * kJpegMaxBlockBytes);
    JpegPackedBits::Cursor cursor(bits);
    // The components one after another, each at its own place in the code (their values differ
    // in kind, and so do their branches).
    auto component = [&](int c, int bx, const double* divisors, const HuffmanTable& dc,
                         const HuffmanTable& ac) __attribute__((always_inline)) {
        const uint64_t nonZero =
            transformQuantizeBlock16(planes + c * 8 * stride + bx * 8, stride, divisors, zigzag);
        encodeJpegValueBlock(cursor, zigzag, nonZero, predictors[c], dc, ac);
    };
    for (int bx = 0; bx < blocksX; ++bx) {
        component(0, bx, t.yNaturalDivisors.data(), *t.ydc, *t.yac);
        component(1, bx, t.uvNaturalDivisors.data(), *t.uvdc, *t.uvac);
        component(2, bx, t.uvNaturalDivisors.data(), *t.uvdc, *t.uvac);
    }
    cursor.close();
}

// codeStripWith a group of block positions at a time: the group's blocks are all transformed and
// quantised before any is coded, so that the transforms, which have no branches, run back to
// back, and the coder's mispredicted branches do not throw away transforms in flight.
[[gnu::always_inline]] inline void codeStripGroupedWith(JpegPackedBits& bits, const int8_t* planes,
                                                        int stride, int blocksX,
                                                        const JpegScanTables& t,
                                                        int32_t predictors[3]) {
    constexpr int kGroup = 8;
    alignas(32) int16_t values[kGroup][3][64];
    uint64_t nonZero[kGroup][3];
    bits.reserve(static_cast<size_t>(blocksX) * 3 * kJpegMaxBlockBytes);
    JpegPackedBits::Cursor cursor(bits);
    const double* divisors[3] = {t.yNaturalDivisors.data(), t.uvNaturalDivisors.data(),
                                 t.uvNaturalDivisors.data()};
    for (int first = 0; first < blocksX; first += kGroup) {
        const int n = std::min(kGroup, blocksX - first);
        for (int b = 0; b < n; ++b) {
            for (int c = 0; c < 3; ++c) {
                nonZero[b][c] = transformQuantizeBlock16(planes + c * 8 * stride + (first + b) * 8,
                                                         stride, divisors[c], values[b][c]);
            }
        }
        for (int b = 0; b < n; ++b) {
            encodeJpegValueBlock(cursor, values[b][0], nonZero[b][0], predictors[0], *t.ydc,
                                 *t.yac);
            encodeJpegValueBlock(cursor, values[b][1], nonZero[b][1], predictors[1], *t.uvdc,
                                 *t.uvac);
            encodeJpegValueBlock(cursor, values[b][2], nonZero[b][2], predictors[2], *t.uvdc,
                                 *t.uvac);
        }
    }
    cursor.close();
}

void codeStripPlain(JpegPackedBits& bits, const int8_t* planes, int stride, int blocksX,
                    const JpegScanTables& t, const JpegStepCoding&, int32_t* predictors) {
    codeStripWith(bits, planes, stride, blocksX, t, predictors);
}

#if defined(__x86_64__)
// The same code with the bit-manipulation instructions of AVX2 processors, as the step coder.
PM_TARGET_AVX2_BIT_MANIPULATION void codeStripBitManipulation(JpegPackedBits& bits,
                                                              const int8_t* planes, int stride,
                                                              int blocksX, const JpegScanTables& t,
                                                              const JpegStepCoding&,
                                                              int32_t* predictors) {
    codeStripGroupedWith(bits, planes, stride, blocksX, t, predictors);
}
#endif

#if defined(__x86_64__)
// With AVX-512, the blocks are transformed and quantised a group at a time and the group coded
// by the AVX-512 value coder.
void codeStripAvx512(JpegPackedBits& bits, const int8_t* planes, int stride, int blocksX,
                     const JpegScanTables& t, const JpegStepCoding& coding, int32_t* predictors) {
    constexpr int kGroup = 16;
    alignas(64) int32_t values[kGroup * 192];
    bits.reserve(static_cast<size_t>(blocksX) * 3 * kJpegMaxBlockBytes);
    for (int first = 0; first < blocksX; first += kGroup) {
        const int n = std::min(kGroup, blocksX - first);
        for (int b = 0; b < n; ++b) {
            for (int c = 0; c < 3; ++c) {
                transformQuantizeBlock(
                    planes + c * 8 * stride + (first + b) * 8, stride,
                    c == 0 ? t.yNaturalDivisors.data() : t.uvNaturalDivisors.data(),
                    values + 192 * b + 64 * c);
            }
        }
        encodeJpegValueBlocksAvx512(bits, values, static_cast<size_t>(n), coding, predictors);
    }
}
#endif

}  // namespace

const KernelSets<JpegStripCoderKernels>& jpegStripCoderKernelSets() {
    static const KernelSets<JpegStripCoderKernels> sets = {
        {"plain", CpuLevel::plain, {codeStripPlain}},
#if defined(__x86_64__)
        {"avx2", CpuLevel::avx2BitManipulation, {codeStripBitManipulation}},
        {"avx512", CpuLevel::avx512Compress, {codeStripAvx512}},
#endif
    };
    return sets;
}

namespace {

const JpegStripCoderKernels kStripCoder = jpegStripCoderKernelSets().best();

void codeStrip(JpegPackedBits& bits, const int8_t* planes, int stride, int blocksX,
               const JpegScanTables& t, const JpegStepCoding& coding, int32_t predictors[3]) {
    kStripCoder.code(bits, planes, stride, blocksX, t, coding, predictors);
}

JpegStepCoding stripCoding(const JpegScanTables& t) {
    return JpegStepCoding(nullptr, {t.ydc, t.uvdc, t.uvdc}, {t.yac, t.uvac, t.uvac});
}

// Parts of whole block rows, at least kJpegMinRowsPerPart each.
int partCount(int blocksY, int threads) {
    return std::max(1, std::min(threads, blocksY / kJpegMinRowsPerPart));
}

int partBegin(int part, int parts, int blocksY) {
    return static_cast<int>(static_cast<int64_t>(blocksY) * part / parts);
}

}  // namespace

int jpegEncoderThreads() {
    return sharedThreadCount();
}

JpegStrip::JpegStrip(int width, int padded)
    : width_(width), stride_(padded), samples_(static_cast<size_t>(3 * 8) * padded) {}

void readJpegStrip(JpegPixelRows& rows, int blockRow, const int32_t* rgbYuv, int width, int stride,
                   int8_t* planes) {
    int8_t* y = planes;
    int8_t* cb = y + 8 * stride;
    int8_t* cr = cb + 8 * stride;
    for (int r = 0; r < 8; ++r) {
        const int source = blockRow * 8 + r;
        const size_t offset = static_cast<size_t>(r) * stride;
        if (source >= rows.height) {
            // Below the image: repeat its last row.
            const size_t last = offset - stride;
            std::memcpy(y + offset, y + last, stride);
            std::memcpy(cb + offset, cb + last, stride);
            std::memcpy(cr + offset, cr + last, stride);
            continue;
        }
        convertJpegRow(rows.row(source), width, rows.channels, rows.alpha, rows.background, rgbYuv,
                       y + offset, cb + offset, cr + offset, stride);
    }
}

void JpegStrip::read(JpegPixelRows& rows, int blockRow, const int32_t* rgbYuv) {
    readJpegStrip(rows, blockRow, rgbYuv, width_, stride_, samples_.data());
}

void encodeJpegScan(OutputBuffer& out, JpegPixelRows& rows, const JpegScanTables& tables) {
    static const std::array<int32_t, 2048> rgbYuv = rgbYuvTable();
    const int stride = paddedWidth(rows.width);
    const int blocksY = (rows.height + 7) / 8;
    JpegStrip strip(rows.width, stride);
    // Kept per thread, as the file's buffer is; very large ones are not kept.
    thread_local JpegPackedBits bits;
    bits.clear();
    int32_t predictors[3] = {0, 0, 0};
    const JpegStepCoding coding = stripCoding(tables);
    for (int by = 0; by < blocksY; ++by) {
        strip.read(rows, by, rgbYuv.data());
        codeStrip(bits, strip.plane(0), stride, stride / 8, tables, coding, predictors);
    }
    bits.finish();
    writeJpegStuffed(out, bits.bytes());
    if (bits.capacity() > kJpegMaxKeptBuffer) bits = JpegPackedBits();
}

int JpegPreparedScan::reusableBlockRows(int height, std::span<uint8_t> rowStorage,
                                        size_t rowStride) const {
    const size_t rowBytes = static_cast<size_t>(blocksX_) * 192 * sizeof(int16_t);
    if (rowStorage.empty() || rowStride == 0) return 0;
    const int reused = static_cast<int>(std::min<size_t>(blocksY_, rowStorage.size() / rowBytes));
    // Steps are written a batch of rows of blocks at a time, once the batch's pixel rows are
    // read: the steps of rows [split, r) must end within the first 8r pixel rows.
    const int split = blocksY_ - reused;
    for (int r = split + 1; r <= blocksY_; ++r) {
        const size_t read = static_cast<size_t>(std::min(8 * r, height)) * rowStride;
        if (static_cast<size_t>(r - split) * rowBytes > std::min(read, rowStorage.size())) return 0;
    }
    return reused;
}

JpegPreparedScan::JpegPreparedScan(JpegPixelRows& rows, int64_t coefficientPixelLimit, int threads,
                                   std::span<uint8_t> rowStorage, size_t rowStride) {
    static const std::array<int32_t, 2048> rgbYuv = rgbYuvTable();
    stride_ = paddedWidth(rows.width);
    blocksX_ = stride_ / 8;
    blocksY_ = (rows.height + 7) / 8;
    blocks_ = static_cast<size_t>(blocksX_) * blocksY_;
    const size_t stripSamples = static_cast<size_t>(24) * stride_;
    // Escapes are found by 32-bit indices among the steps. Above the limit, steps are kept only
    // when the row storage holds so many of them that the rest take about the memory of the
    // samples (a moved-in RGB image holds half of them).
    const int reusable = reusableBlockRows(rows.height, rowStorage, rowStride);
    const size_t newStepBytes =
        static_cast<size_t>(blocksY_ - reusable) * blocksX_ * 192 * sizeof(int16_t);
    const size_t sampleBytes = blocks_ * 192;
    const bool fits = static_cast<int64_t>(blocks_) * 64 <= coefficientPixelLimit ||
                      8 * newStepBytes <= 9 * sampleBytes;
    if (!fits || blocks_ * 192 > std::numeric_limits<uint32_t>::max()) {
        samples_.reset(static_cast<int8_t*>(allocateHugePageBlock(sampleBytes)));
        for (int by = 0; by < blocksY_; ++by) {
            readJpegStrip(rows, by, rgbYuv.data(), rows.width, stride_,
                          samples_.get() + by * stripSamples);
        }
        return;
    }

    // Reading pixels is sequential (a row source serves one row at a time), so rows of blocks
    // are read a batch at a time and each batch is transformed in parts on the pool; only the
    // steps are kept.
    keepsSteps_ = true;
    splitRow_ = blocksY_ - reusable;
    if (splitRow_ < blocksY_) reused_ = reinterpret_cast<int16_t*>(rowStorage.data());
    steps_.reset(static_cast<int16_t*>(
        allocateHugePageBlock(static_cast<size_t>(splitRow_) * blocksX_ * 192 * sizeof(int16_t))));
    escapedBlocks_.assign((blocks_ + 63) / 64, 0);
    // A batch is small beside the steps (8 rows of blocks a part), as it is held with them; on
    // one thread it is one row of blocks, whose samples are still in the cache when transformed.
    constexpr int kRowsPerPart = 8;
    const int parts = std::max(1, threads);
    const int batchRows = std::min(blocksY_, parts == 1 ? 1 : parts * kRowsPerPart);
    // Every row of it is written before it is read.
    std::vector<int8_t, UninitialisedAllocator<int8_t>> batch(static_cast<size_t>(batchRows) *
                                                              stripSamples);
    struct Found {
        std::vector<JpegStepEscape> escapes;
        std::vector<size_t> blocks;
    };
    std::vector<Found> found(static_cast<size_t>(parts));
    for (int first = 0; first < blocksY_; first += batchRows) {
        const int count = std::min(batchRows, blocksY_ - first);
        for (int r = 0; r < count; ++r) {
            readJpegStrip(rows, first + r, rgbYuv.data(), rows.width, stride_,
                          batch.data() + r * stripSamples);
        }
        const int batchParts = std::max(1, std::min(parts, count / kRowsPerPart));
        ThreadPool::shared().run(batchParts, [&](int part) {
            Found& mine = found[static_cast<size_t>(part)];
            for (int r = partBegin(part, batchParts, count);
                 r < partBegin(part + 1, batchParts, count); ++r) {
                const int8_t* planes = batch.data() + r * stripSamples;
                size_t block = static_cast<size_t>(first + r) * blocksX_;
                int16_t* h = rowSteps(first + r);
                for (int bx = 0; bx < blocksX_; ++bx, ++block) {
                    bool escaped = false;
                    for (int c = 0; c < 3; ++c, h += 64) {
                        const size_t at = block * 192 + static_cast<size_t>(64 * c);
                        escaped |= transformToJpegSteps(planes + c * 8 * stride_ + bx * 8, stride_,
                                                        h, static_cast<uint32_t>(at), mine.escapes);
                    }
                    if (escaped) mine.blocks.push_back(block);
                }
            }
        });
        // Parts cover rising rows: joined in order, the escapes stay sorted by index.
        for (Found& f : found) {
            escapes_.insert(escapes_.end(), f.escapes.begin(), f.escapes.end());
            for (const size_t block : f.blocks) {
                escapedBlocks_[block / 64] |= uint64_t{1} << (block % 64);
            }
            f.escapes.clear();
            f.blocks.clear();
        }
    }
}

void JpegPreparedScan::quantizeSteps(size_t block, const JpegScanTables& tables,
                                     const JpegStepTable& steps, int32_t zigzag[3][64],
                                     uint64_t nonZero[3]) const {
    const int16_t* h = rowSteps(static_cast<int>(block / blocksX_)) + block % blocksX_ * 192;
    for (int c = 0; c < 3; ++c) {
        const int cls = c == 0 ? 0 : 1;
        nonZero[c] = quantizeJpegSteps(h + 64 * c, steps.offsets[cls].data(),
                                       steps.factors[cls].data(), zigzag[c]);
    }
    if ((escapedBlocks_[block / 64] >> (block % 64) & 1) == 0) return;
    const uint32_t first = static_cast<uint32_t>(block * 192);
    // At most 192 escapes belong to this block, from the first at or after its index.
    const size_t from = static_cast<size_t>(
        std::lower_bound(escapes_.begin(), escapes_.end(), first,
                         [](const JpegStepEscape& e, uint32_t index) { return e.index < index; }) -
        escapes_.begin());
    const JpegStepEscape* begin = escapes_.data() + from;
    const JpegStepEscape* end = begin;
    const JpegStepEscape* const last = escapes_.data() + escapes_.size();
    while (end != last && end->index < first + 192) ++end;
    for (int c = 0; c < 3; ++c) {
        applyJpegEscapes(begin, end, first + 64 * c,
                         c == 0 ? tables.yDivisors.data() : tables.uvDivisors.data(), zigzag[c],
                         nonZero[c]);
    }
}

template <typename Stop>
bool JpegPreparedScan::codeRows(JpegPackedBits& bits, int begin, int end,
                                const JpegScanTables& tables, const JpegStepTable& steps,
                                int32_t predictors[3], Stop&& stop) const {
    const size_t rowBytes = static_cast<size_t>(blocksX_) * 3 * kJpegMaxBlockBytes;
    if (keepsSteps_) {
        const JpegStepCoding coding{
            &steps, {tables.ydc, tables.uvdc, tables.uvdc}, {tables.yac, tables.uvac, tables.uvac}};
        for (int by = begin; by < end; ++by) {
            bits.reserve(rowBytes);
            const size_t first = static_cast<size_t>(by) * blocksX_;
            const size_t last = first + blocksX_;
            const int16_t* row = rowSteps(by);
            // A row with escapes is coded in one run as well when the stand-ins of its escaped
            // coefficients fit in steps, else around its escaped blocks (values of transforms of
            // 8-bit samples stay far within the steps' range, so this is for other values).
            if (nextEscapedBlock(first, last) == last) {
                encodeJpegStepBlocks(bits, row, blocksX_, coding, predictors);
            } else if (!codeRowWithEscapeSteps(bits, by, tables, coding, predictors)) {
                codeRowAroundEscapes(bits, by, tables, coding, predictors);
            }
            if (stop(by + 1)) return false;
        }
    } else {
        const size_t stripSamples = static_cast<size_t>(24) * stride_;
        const JpegStepCoding coding = stripCoding(tables);
        for (int by = begin; by < end; ++by) {
            codeStrip(bits, samples_.get() + by * stripSamples, stride_, blocksX_, tables, coding,
                      predictors);
            if (stop(by + 1)) return false;
        }
    }
    return true;
}

void JpegPreparedScan::codeRowAroundEscapes(JpegPackedBits& bits, int blockRow,
                                            const JpegScanTables& tables,
                                            const JpegStepCoding& coding,
                                            int32_t predictors[3]) const {
    const size_t first = static_cast<size_t>(blockRow) * blocksX_;
    const size_t last = first + blocksX_;
    const int16_t* row = rowSteps(blockRow);
    for (size_t block = first; block < last;) {
        // The blocks up to the next one with an escape are coded together.
        const size_t escaped = nextEscapedBlock(block, last);
        encodeJpegStepBlocks(bits, row + (block - first) * 192, escaped - block, coding,
                             predictors);
        if (escaped == last) break;
        alignas(32) int32_t zigzag[3][64];
        uint64_t nonZero[3];
        quantizeSteps(escaped, tables, *coding.steps, zigzag, nonZero);
        JpegPackedBits::Cursor cursor(bits);
        for (int c = 0; c < 3; ++c) {
            encodeJpegValueBlock(cursor, zigzag[c], nonZero[c], predictors[c], *coding.dc[c],
                                 *coding.ac[c]);
        }
        cursor.close();
        block = escaped + 1;
    }
}

bool JpegPreparedScan::codeRowWithEscapeSteps(JpegPackedBits& bits, int blockRow,
                                              const JpegScanTables& tables,
                                              const JpegStepCoding& coding,
                                              int32_t predictors[3]) const {
    const auto first = static_cast<uint32_t>(static_cast<size_t>(blockRow) * blocksX_ * 192);
    const auto last = static_cast<uint32_t>(first + static_cast<size_t>(blocksX_) * 192);
    auto byIndex = [](const JpegStepEscape& e, uint32_t index) { return e.index < index; };
    const JpegStepEscape* begin =
        std::lower_bound(escapes_.data(), escapes_.data() + escapes_.size(), first, byIndex);
    const JpegStepEscape* end =
        std::lower_bound(begin, escapes_.data() + escapes_.size(), last, byIndex);
    auto stepOf = [&](const JpegStepEscape& e, int16_t& step) {
        const uint32_t k = e.index % 64;
        const bool luma = e.index % 192 < 64;
        return jpegEscapeStep(e.value, (luma ? tables.yDivisors : tables.uvDivisors)[k],
                              (luma ? tables.yQuant : tables.uvQuant)[k],
                              coding.steps->offsets[luma ? 0 : 1][k], step);
    };
    int16_t step;
    for (const JpegStepEscape* e = begin; e != end; ++e) {
        if (!stepOf(*e, step)) return false;
    }
    // The row's storage holds the stand-ins only while it is coded; the escapes are marked again
    // however the coding ends.
    int16_t* row = rowSteps(blockRow);
    struct Marks {
        int16_t* row;
        uint32_t first;
        const JpegStepEscape* begin;
        const JpegStepEscape* end;
        ~Marks() {
            for (const JpegStepEscape* e = begin; e != end; ++e)
                row[e->index - first] = kJpegStepEscape;
        }
    } marks{row, first, begin, end};
    for (const JpegStepEscape* e = begin; e != end; ++e) {
        stepOf(*e, step);
        row[e->index - first] = step;
    }
    encodeJpegStepBlocks(bits, row, static_cast<size_t>(blocksX_), coding, predictors);
    return true;
}

size_t JpegPreparedScan::nextEscapedBlock(size_t from, size_t end) const {
    size_t word = from / 64;
    uint64_t bits = escapedBlocks_[word] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++word * 64 >= end) return end;
        bits = escapedBlocks_[word];
    }
    return std::min(end, word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
}

void JpegPreparedScan::predictorsBefore(int blockRow, const JpegScanTables& tables,
                                        const JpegStepTable& steps, int32_t predictors[3]) const {
    predictors[0] = predictors[1] = predictors[2] = 0;
    if (blockRow == 0) return;
    // The DC values of the three blocks at the end of the previous row of blocks.
    const size_t block = static_cast<size_t>(blockRow) * blocksX_ - 1;
    if (keepsSteps_) {
        alignas(32) int32_t zigzag[3][64];
        uint64_t nonZero[3];
        quantizeSteps(block, tables, steps, zigzag, nonZero);
        for (int c = 0; c < 3; ++c) predictors[c] = zigzag[c][0];
        return;
    }
    alignas(32) float coefficients[64];
    alignas(32) int32_t zigzag[64];
    const int8_t* planes = samples_.get() + static_cast<size_t>(blockRow - 1) * 24 * stride_;
    for (int c = 0; c < 3; ++c) {
        forwardDctBlock(planes + c * 8 * stride_ + (blocksX_ - 1) * 8, stride_, coefficients);
        quantizeBlock(coefficients, c == 0 ? tables.yDivisors.data() : tables.uvDivisors.data(),
                      zigzag);
        predictors[c] = zigzag[0];
    }
}

namespace {

// The fewest bits that each part of a block's code takes with one component's tables (0 where
// a table has no such code): its DC code with its value bits; each AC value that is not 0,
// with its value bits (runs of 16 zeros only add to it); and the end of a block whose step at
// position 63 quantises to 0, which is its end of block, or the code of a value there that only
// an escape holds.
struct FewestBlockBits {
    uint32_t dc = 0;
    uint32_t value = 0;
    uint32_t end = 0;
};

FewestBlockBits fewestBlockBits(const HuffmanTable& dc, const HuffmanTable& ac) {
    auto fewest = [](const HuffmanTable& table, int firstSize) {
        uint32_t least = 0;
        for (int symbol = 0; symbol < 256; ++symbol) {
            const uint32_t entry = table.valued[static_cast<size_t>(symbol)];
            if (entry == 0 || (symbol & 15) < firstSize) continue;
            if (least == 0 || entry >> 27 < least) least = entry >> 27;
        }
        return least;
    };
    FewestBlockBits f;
    f.dc = fewest(dc, 0);
    f.value = fewest(ac, 1);
    f.end = std::min(ac.valued[0] >> 27, f.value);
    return f;
}

}  // namespace

std::vector<uint64_t> JpegPreparedScan::fewestBitsFrom(int from, int end,
                                                       const JpegScanTables& tables,
                                                       const JpegStepTable& steps) const {
    const FewestBlockBits fewest[3] = {fewestBlockBits(*tables.ydc, *tables.yac),
                                       fewestBlockBits(*tables.uvdc, *tables.uvac),
                                       fewestBlockBits(*tables.uvdc, *tables.uvac)};
    const int16_t* const limits[3] = {steps.limits[0].data(), steps.limits[1].data(),
                                      steps.limits[1].data()};
    // The masks count the AC values that are not 0 except escaped ones, which only add codes.
    std::vector<uint64_t> rest(static_cast<size_t>(end - from) + 1, 0);
    constexpr size_t kChunk = 64;
    uint64_t masks[3 * kChunk];
    for (int by = from; by < end; ++by) {
        const int16_t* row = rowSteps(by);
        uint64_t bits = 0;
        for (size_t first = 0; first < static_cast<size_t>(blocksX_); first += kChunk) {
            const size_t n = std::min(kChunk, static_cast<size_t>(blocksX_) - first);
            jpegStepsNonZeroBlocks(row + 192 * first, n, limits, masks);
            for (size_t i = 0; i < 3 * n; ++i) {
                const FewestBlockBits& f = fewest[i % 3];
                bits += f.dc + static_cast<uint64_t>(std::popcount(masks[i])) * f.value +
                        (masks[i] >> 63 != 0 ? 0 : f.end);
            }
        }
        rest[static_cast<size_t>(by - from)] = bits;
    }
    for (int r = end - 1; r >= from; --r) {
        rest[static_cast<size_t>(r - from)] += rest[static_cast<size_t>(r - from) + 1];
    }
    return rest;
}

bool JpegPreparedScan::code(JpegScanBits& bits, const JpegScanTables& tables, int threads,
                            size_t budget) const {
    const JpegStepTable steps = makeJpegStepTable(tables);
    bits.scan.clear();
    const int parts = partCount(blocksY_, threads);
    // A probe on course to pass its budget also bounds the rows still to code from their steps
    // (a pass over their masks, far cheaper than coding them) and stops as soon as the bytes so
    // far and that bound pass the budget. On the pool, every part bounds its own rows, and the
    // bytes and bounds of all parts are added up: each part publishes its bound on the rows it
    // has still to code before it counts the bytes of the row it has just coded, so that no row
    // is ever counted twice.
    std::atomic<size_t> written{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stopped{false};
    std::vector<std::atomic<uint64_t>> restBits(static_cast<size_t>(parts));  // zero
    // Each part starts from the DC values before it, found before any part is coded: a part
    // changes the steps of the row it codes for the time being (codeRowWithEscapeSteps).
    std::vector<std::array<int32_t, 3>> starts(static_cast<size_t>(parts));
    for (int part = 0; part < parts; ++part) {
        predictorsBefore(partBegin(part, parts, blocksY_), tables, steps,
                         starts[static_cast<size_t>(part)].data());
    }
    auto codePart = [&](int part, JpegPackedBits& mine) {
        const int begin = partBegin(part, parts, blocksY_);
        const int end = partBegin(part + 1, parts, blocksY_);
        int32_t predictors[3];
        std::copy(starts[static_cast<size_t>(part)].begin(),
                  starts[static_cast<size_t>(part)].end(), predictors);
        // Room for the part's share of a budget at once (a probe stops within a row of passing
        // it): growing row by row would touch the new memory a small page at a time.
        const size_t rowBytes = static_cast<size_t>(blocksX_) * 3 * kJpegMaxBlockBytes;
        const size_t rows = static_cast<size_t>(end - begin);
        const size_t share = budget / blocksY_ * rows;
        if (share < rows * rowBytes) mine.reserve(share + rowBytes);
        std::vector<uint64_t> rest;
        int restFrom = 0;
        size_t counted = 0;
        return codeRows(mine, begin, end, tables, steps, predictors, [&](int next) {
            if (stopped.load(std::memory_order_relaxed)) return true;
            if (!rest.empty()) restBits[part].store(rest[static_cast<size_t>(next - restFrom)]);
            const size_t now = mine.length();
            const size_t total = written.fetch_add(now - counted) + now - counted;
            counted = now;
            const int done = rowsDone.fetch_add(1) + 1;
            bool pass = total > budget;
            if (!pass && keepsSteps_ && next < end) {
                if (rest.empty()) {
                    const bool early = next - begin < std::max(1, (end - begin) / 16);
                    if (!early && static_cast<double>(total) * blocksY_ >
                                      1.125 * static_cast<double>(budget) * done) {
                        restFrom = next;
                        rest = fewestBitsFrom(next, end, tables, steps);
                        restBits[part].store(rest[0]);
                    }
                }
                if (!rest.empty()) {
                    uint64_t bound = 0;
                    for (const auto& r : restBits) bound += r.load();
                    pass = total + bound / 8 > budget;
                }
            }
            if (pass) stopped.store(true, std::memory_order_relaxed);
            return pass;
        });
    };
    if (parts == 1) {
        if (!codePart(0, bits.scan)) return false;
    } else {
        // Each part is coded on its own from the DC values before it; the parts' bits are then
        // joined in order, which gives the bits of coding them one after another.
        if (bits.parts.size() < static_cast<size_t>(parts - 1)) bits.parts.resize(parts - 1);
        ThreadPool::shared().run(parts, [&](int part) {
            JpegPackedBits& mine = part == 0 ? bits.scan : bits.parts[part - 1];
            mine.clear();
            codePart(part, mine);
        });
        if (stopped.load()) return false;
        for (int part = 1; part < parts; ++part) bits.scan.append(bits.parts[part - 1]);
    }
    bits.scan.finish();
    return bits.scan.length() <= budget;
}

bool JpegPreparedScan::encode(OutputBuffer& out, const JpegScanTables& tables, int threads,
                              size_t stopAfter) const {
    if (out.length() > stopAfter) return false;
    const size_t budget = stopAfter - out.length();
    JpegScanBits bits;
    if (!code(bits, tables, threads, budget)) return false;
    const std::span<const uint8_t> unstuffed = bits.scan.bytes();
    if (unstuffed.size() + countJpegStuffing(unstuffed) > budget) return false;
    writeJpegStuffed(out, unstuffed);
    return true;
}

void JpegPreparedScan::Free::operator()(void* p) const {
    std::free(p);
}

size_t JpegPreparedScan::reusedBytes() const {
    return static_cast<size_t>(blocksY_ - splitRow_) * blocksX_ * 192 * sizeof(int16_t) *
           (reused_ != nullptr);
}

size_t JpegPreparedScan::memoryBytes() const {
    if (!keepsSteps_) return blocks_ * 192;
    return blocks_ * 192 * sizeof(int16_t) + escapes_.size() * sizeof(JpegStepEscape) +
           escapedBlocks_.size() * sizeof(uint64_t);
}

}  // namespace codec
