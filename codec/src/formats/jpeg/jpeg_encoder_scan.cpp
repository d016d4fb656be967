/*
 * Codes an image as the entropy-coded data of a JPEG scan, holding the samples of just one row of
 * blocks at a time. encodeJpegScan has a JpegStrip convert eight pixel rows into Y, Cb and Cr
 * planes, then codeJpegStrip transforms, quantises and Huffman-codes them into a bit buffer
 * through the kernel in kStripCoder. The DC predictors and the bit buffer carry on from strip to
 * strip, so strips must be coded from top to bottom. After the last strip the buffer is finished
 * and written out with byte stuffing.
 */
#include "formats/jpeg/jpeg_encoder_scan.h"

#include <algorithm>
#include <cstring>

#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_stuffing.h"
#include "util/kernel_set.h"

namespace codec {

namespace {

// Transforms, quantises and codes one row of blocks held as three planes.
[[gnu::always_inline]] inline void codeStripWith(JpegPackedBits& bits, const int8_t* planes,
                                                 int stride, int blocksX, const JpegScanTables& t,
                                                 int32_t predictors[3]) {
    alignas(32) int16_t zigzag[64];
    // The block coders count on room being reserved beforehand, so the worst case for the strip,
    // three components a block, is set aside before the cursor opens.
    bits.reserve(static_cast<size_t>(blocksX) * 3 * kJpegMaxBlockBytes);
    JpegPackedBits::Cursor cursor(bits);
    // The components one after another, each at its own place in the code (their values differ
    // in kind, and so do their branches).
    auto component = [&](int c, int bx, const double* divisors, const HuffmanTable& dc,
                         const HuffmanTable& ac) __attribute__((always_inline)) {
        // Plane c starts c * 8 * stride samples in, and block bx lies 8 * bx further right: with a
        // stride of 24, block 2 of Cb starts at 192 + 16 = 208.
        const uint64_t nonZero =
            transformQuantizeBlock16(planes + c * 8 * stride + bx * 8, stride, divisors, zigzag);
        encodeJpegValueBlock(cursor, zigzag, nonZero, predictors[c], dc, ac);
    };
    // The Y, Cb and Cr codes of a block follow one another, as an interleaved scan without
    // subsampling needs.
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
    // Eight blocks of three components take 8 * 3 * 64 * 2 = 3,072 bytes, little enough to stay in
    // the cache until they are coded.
    alignas(32) int16_t values[kGroup][3][64];
    uint64_t nonZero[kGroup][3];
    bits.reserve(static_cast<size_t>(blocksX) * 3 * kJpegMaxBlockBytes);
    JpegPackedBits::Cursor cursor(bits);
    const double* divisors[3] = {t.yNaturalDivisors.data(), t.uvNaturalDivisors.data(),
                                 t.uvNaturalDivisors.data()};
    for (int first = 0; first < blocksX; first += kGroup) {
        // The last group may be short: 20 blocks go as 8, 8 and 4.
        const int n = std::min(kGroup, blocksX - first);
        for (int b = 0; b < n; ++b) {
            for (int c = 0; c < 3; ++c) {
                nonZero[b][c] = transformQuantizeBlock16(planes + c * 8 * stride + (first + b) * 8,
                                                         stride, divisors[c], values[b][c]);
            }
        }
        // Coding has to keep the block order, since a DC value is coded as its difference from the
        // same component's previous block.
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

// The unnamed coding argument is there to match JpegStripCoder; the codes come from the scan
// tables alone.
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
    // The same size as the groups encodeJpegValueBlocksAvx512 works in, so a call below fills one
    // of its groups, except perhaps the last.
    constexpr int kGroup = 16;
    // The values are 32 bits wide because the AVX-512 value coder takes them so and narrows them
    // itself. Block b's Cr values start at 192 * b + 128.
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
        // The call opens and closes its own cursor on `bits` and updates the predictors, so the
        // next group carries on where this one ended.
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

// Chosen once, during static initialisation. The sets are a static local built at the function's
// first call, so they exist by then whatever order the files are initialised in.
const JpegStripCoderKernels kStripCoder = jpegStripCoderKernelSets().best();

}  // namespace

void codeJpegStrip(JpegPackedBits& bits, const int8_t* planes, int stride, int blocksX,
                   const JpegScanTables& tables, const JpegStepCoding& coding,
                   int32_t predictors[3]) {
    kStripCoder.code(bits, planes, stride, blocksX, tables, coding, predictors);
}

JpegStepCoding jpegStripCoding(const JpegScanTables& tables) {
    // No step table is needed, as the strip's samples are quantised with the scan's divisors. Cb
    // and Cr share the chrominance tables. The coding keeps these pointers, so the tables must
    // outlive it.
    return JpegStepCoding(nullptr, {tables.ydc, tables.uvdc, tables.uvdc},
                          {tables.yac, tables.uvac, tables.uvac});
}

// An image 17 pixels wide is padded to 24 and takes 3 * 8 * 24 = 576 samples.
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
        // The strip's first row must lie inside the image, or the copy would read from before the
        // planes. With a height of 17, block row 2 converts row 16 and copies it downwards for
        // rows 17 to 23.
        if (source >= rows.height) {
            // Below the image: repeat its last row.
            const size_t last = offset - stride;
            std::memcpy(y + offset, y + last, stride);
            std::memcpy(cb + offset, cb + last, stride);
            std::memcpy(cr + offset, cr + last, stride);
            continue;
        }
        // Converted at once, because the row's pointer is valid only until the next call of row().
        convertJpegRow(rows.row(source), width, rows.channels, rows.alpha, rows.background, rgbYuv,
                       y + offset, cb + offset, cr + offset, stride);
    }
}

void JpegStrip::read(JpegPixelRows& rows, int blockRow, const int32_t* rgbYuv) {
    readJpegStrip(rows, blockRow, rgbYuv, width_, stride_, samples_.data());
}

void encodeJpegScan(OutputBuffer& out, JpegPixelRows& rows, const JpegScanTables& tables) {
    const int stride = jpegPaddedWidth(rows.width);
    // Rounded up so that a partial last row of blocks is coded too: 17 rows give 3 strips, the
    // last with one real row, which readJpegStrip needs.
    const int blocksY = (rows.height + 7) / 8;
    JpegStrip strip(rows.width, stride);
    // Kept per thread, as the file's buffer is; very large ones are not kept.
    thread_local JpegPackedBits bits;
    // The buffer may still hold the bits of this thread's previous image.
    bits.clear();
    // Set once for the scan: without restart markers, the prediction runs on across rows of
    // blocks.
    int32_t predictors[3] = {0, 0, 0};
    // Built once an image, since it copies six Huffman tables.
    const JpegStepCoding coding = jpegStripCoding(tables);
    for (int by = 0; by < blocksY; ++by) {
        strip.read(rows, by, rgbYuv().data());
        codeJpegStrip(bits, strip.plane(0), stride, stride / 8, tables, coding, predictors);
    }
    // The last byte has to be complete before the bytes are written. Stuffing follows because a
    // 0xFF data byte in a scan needs a zero after it, or a decoder takes it for a marker.
    bits.finish();
    writeJpegStuffed(out, bits.bytes());
    // This must come after the write, which reads the buffer replaced here.
    if (bits.capacity() > kJpegMaxKeptBuffer) bits = JpegPackedBits();
}

}  // namespace codec
