#include "formats/jpeg/jpeg_encoder_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "formats/jpeg/jpeg_encoder_bit_writer.h"
#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "util/thread_pool.h"

namespace codec {

namespace {

int paddedWidth(int width) {
    return (width + 7) / 8 * 8;
}

// Storage for a prepared image: uninitialised and, on Linux, in huge pages, because touching
// hundreds of megabytes page by page costs more than a whole encode.
void* allocatePrepared(size_t bytes) {
    constexpr size_t kHugePage = size_t{2} << 20;
    if (bytes < kHugePage) {
        void* small = std::malloc(std::max<size_t>(bytes, 1));
        if (!small) throw std::bad_alloc();
        return small;
    }
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
#if defined(__linux__)
    madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

// Quantises and codes the three blocks of one position.
template <typename Writer>
inline void codeBlocks(Writer& writer, const float* coefficients, const JpegScanTables& t,
                       int32_t predictors[3]) {
    alignas(32) int32_t zigzag[64];
    writer.reserve(3 * kJpegMaxBlockBytes);
    uint64_t nonZero = quantizeBlock(coefficients, t.yDivisors.data(), zigzag);
    encodeJpegBlock(writer, zigzag, nonZero, predictors[0], *t.ydc, *t.yac);
    nonZero = quantizeBlock(coefficients + 64, t.uvDivisors.data(), zigzag);
    encodeJpegBlock(writer, zigzag, nonZero, predictors[1], *t.uvdc, *t.uvac);
    nonZero = quantizeBlock(coefficients + 128, t.uvDivisors.data(), zigzag);
    encodeJpegBlock(writer, zigzag, nonZero, predictors[2], *t.uvdc, *t.uvac);
}

// Transforms, quantises and codes one row of blocks held as three planes.
template <typename Writer>
void codeStrip(Writer& writer, const int8_t* planes, int stride, int blocksX,
               const JpegScanTables& t, int32_t predictors[3]) {
    alignas(32) int32_t zigzag[64];
    const float* divisors[3] = {t.yNaturalDivisors.data(), t.uvNaturalDivisors.data(),
                                t.uvNaturalDivisors.data()};
    const HuffmanTable* dc[3] = {t.ydc, t.uvdc, t.uvdc};
    const HuffmanTable* ac[3] = {t.yac, t.uvac, t.uvac};
    for (int bx = 0; bx < blocksX; ++bx) {
        writer.reserve(3 * kJpegMaxBlockBytes);
        for (int c = 0; c < 3; ++c) {
            const uint64_t nonZero = transformQuantizeBlock(planes + c * 8 * stride + bx * 8,
                                                            stride, divisors[c], zigzag);
            encodeJpegBlock(writer, zigzag, nonZero, predictors[c], *dc[c], *ac[c]);
        }
    }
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

void JpegStrip::read(JpegPixelRows& rows, int blockRow, const int32_t* rgbYuv) {
    int8_t* y = samples_.data();
    int8_t* cb = y + 8 * stride_;
    int8_t* cr = cb + 8 * stride_;
    for (int r = 0; r < 8; ++r) {
        const int source = blockRow * 8 + r;
        const size_t offset = static_cast<size_t>(r) * stride_;
        if (source >= rows.height) {
            // Below the image: repeat its last row.
            const size_t last = offset - stride_;
            std::memcpy(y + offset, y + last, stride_);
            std::memcpy(cb + offset, cb + last, stride_);
            std::memcpy(cr + offset, cr + last, stride_);
            continue;
        }
        convertJpegRow(rows.row(source), width_, rows.channels, rows.alpha, rows.background, rgbYuv,
                       y + offset, cb + offset, cr + offset, stride_);
    }
}

void encodeJpegScan(OutputBuffer& out, JpegPixelRows& rows, const JpegScanTables& tables) {
    static const std::array<int32_t, 2048> rgbYuv = rgbYuvTable();
    const int stride = paddedWidth(rows.width);
    const int blocksY = (rows.height + 7) / 8;
    JpegStrip strip(rows.width, stride);
    JpegBitWriter writer(out);
    int32_t predictors[3] = {0, 0, 0};
    for (int by = 0; by < blocksY; ++by) {
        strip.read(rows, by, rgbYuv.data());
        codeStrip(writer, strip.plane(0), stride, stride / 8, tables, predictors);
    }
    writer.finish();
}

JpegPreparedScan::JpegPreparedScan(JpegPixelRows& rows, int64_t coefficientPixelLimit,
                                   int threads) {
    static const std::array<int32_t, 2048> rgbYuv = rgbYuvTable();
    stride_ = paddedWidth(rows.width);
    blocksX_ = stride_ / 8;
    blocksY_ = (rows.height + 7) / 8;
    blocks_ = static_cast<size_t>(blocksX_) * blocksY_;
    // Reading pixels is sequential (a row source serves one row at a time); the transform then
    // runs over parts of the image at once.
    samples_.reset(static_cast<int8_t*>(allocatePrepared(blocks_ * 192)));
    JpegStrip strip(rows.width, stride_);
    const size_t stripSamples = static_cast<size_t>(24) * stride_;
    for (int by = 0; by < blocksY_; ++by) {
        strip.read(rows, by, rgbYuv.data());
        std::memcpy(samples_.get() + by * stripSamples, strip.plane(0), stripSamples);
    }
    if (static_cast<int64_t>(blocks_) * 64 > coefficientPixelLimit) return;

    coefficients_.reset(static_cast<float*>(allocatePrepared(blocks_ * 192 * sizeof(float))));
    const int parts = partCount(blocksY_, threads);
    ThreadPool::shared().run(parts, [&](int part) {
        for (int by = partBegin(part, parts, blocksY_); by < partBegin(part + 1, parts, blocksY_);
             ++by) {
            const int8_t* planes = samples_.get() + by * stripSamples;
            float* target = coefficients_.get() + static_cast<size_t>(by) * blocksX_ * 192;
            for (int bx = 0; bx < blocksX_; ++bx, target += 192) {
                for (int c = 0; c < 3; ++c) {
                    forwardDctBlock(planes + c * 8 * stride_ + bx * 8, stride_, target + 64 * c);
                }
            }
        }
    });
    samples_.reset();
}

template <typename Writer>
void JpegPreparedScan::codeRows(Writer& writer, int begin, int end, const JpegScanTables& tables,
                                int32_t predictors[3]) const {
    if (coefficients_) {
        const float* block = coefficients_.get() + static_cast<size_t>(begin) * blocksX_ * 192;
        const size_t blocks = static_cast<size_t>(end - begin) * blocksX_;
        for (size_t i = 0; i < blocks; ++i, block += 192) {
            codeBlocks(writer, block, tables, predictors);
        }
    } else {
        const size_t stripSamples = static_cast<size_t>(24) * stride_;
        for (int by = begin; by < end; ++by) {
            codeStrip(writer, samples_.get() + by * stripSamples, stride_, blocksX_, tables,
                      predictors);
        }
    }
}

void JpegPreparedScan::predictorsBefore(int blockRow, const JpegScanTables& tables,
                                        int32_t predictors[3]) const {
    predictors[0] = predictors[1] = predictors[2] = 0;
    if (blockRow == 0) return;
    // The DC values of the three blocks at the end of the previous row of blocks.
    alignas(32) float coefficients[192];
    const float* block = coefficients;
    if (coefficients_) {
        block = coefficients_.get() + (static_cast<size_t>(blockRow) * blocksX_ - 1) * 192;
    } else {
        const int8_t* planes = samples_.get() + static_cast<size_t>(blockRow - 1) * 24 * stride_;
        for (int c = 0; c < 3; ++c) {
            forwardDctBlock(planes + c * 8 * stride_ + (blocksX_ - 1) * 8, stride_,
                            coefficients + 64 * c);
        }
    }
    alignas(32) int32_t zigzag[64];
    for (int c = 0; c < 3; ++c) {
        quantizeBlock(block + 64 * c, c == 0 ? tables.yDivisors.data() : tables.uvDivisors.data(),
                      zigzag);
        predictors[c] = zigzag[0];
    }
}

void JpegPreparedScan::encode(OutputBuffer& out, const JpegScanTables& tables, int threads) const {
    JpegBitWriter writer(out);
    const int parts = partCount(blocksY_, threads);
    if (parts == 1) {
        int32_t predictors[3] = {0, 0, 0};
        codeRows(writer, 0, blocksY_, tables, predictors);
    } else {
        // Each part is coded on its own from the DC values before it; the parts' bits are then
        // joined in order, which gives the bits of coding them one after another.
        std::vector<JpegRawBitWriter> raws(parts);
        ThreadPool::shared().run(parts, [&](int part) {
            const int begin = partBegin(part, parts, blocksY_);
            int32_t predictors[3];
            predictorsBefore(begin, tables, predictors);
            codeRows(raws[part], begin, partBegin(part + 1, parts, blocksY_), tables, predictors);
        });
        for (const JpegRawBitWriter& raw : raws) writer.append(raw);
    }
    writer.finish();
}

void JpegPreparedScan::Free::operator()(void* p) const {
    std::free(p);
}

size_t JpegPreparedScan::memoryBytes() const {
    return blocks_ * 192 * (coefficients_ ? sizeof(float) : sizeof(int8_t));
}

}  // namespace codec
