#pragma once

#include <cstdint>
#include <span>

#include "util/kernel_set.h"

namespace codec {

// The sample geometry of a decoded tile buffer: rows of rowPixels pixels of samplesPerPixel
// samples of bytesPerSample bytes each, one row after the other without padding.
struct TiffRowGeometry {
    int64_t rowPixels = 0;
    int samplesPerPixel = 1;
    int bytesPerSample = 1;

    int64_t rowBytes() const { return rowPixels * samplesPerPixel * bytesPerSample; }
};

// Samples wider than a byte from the file's byte order to the machine's, in place; a trailing
// part of a sample is left as it is.
void swapSamplesToNative(std::span<uint8_t> data, int bytesPerSample, bool bigEndian);

// Undoes horizontal differencing (Predictor 2) in place on samples in the machine's byte
// order: each sample gets the same sample of the pixel to its left added, modulo its width.
// A row cut short by the end of the data is undone as far as it goes.
void undoHorizontalPredictor(std::span<uint8_t> data, const TiffRowGeometry& geometry);

// Undoes the floating-point predictor (Predictor 3) in place: each row holds its samples'
// bytes as planes, most significant byte first, byte-wise differenced across the row. The
// samples come out in the machine's byte order whatever the file's. A row cut short by the
// end of the data is left as it is.
void undoFloatPredictor(std::span<uint8_t> data, const TiffRowGeometry& geometry);

// The kernel behind both predictors for rows of 8-bit samples: from sample `from` on, each of
// the row's `samples` samples gets the sample `stride` before it added, modulo 256.
inline void accumulateBytesFrom(uint8_t* row, int64_t from, int64_t samples, int stride) {
    for (int64_t i = from; i < samples; ++i) {
        row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
    }
}
using TiffAccumulateKernel = void (*)(uint8_t* row, int64_t samples, int stride);
struct TiffPredictorKernels {
    TiffAccumulateKernel accumulateBytes;  // accumulateBytesFrom(row, stride, samples, stride)
};
const KernelSets<TiffPredictorKernels>& tiffPredictorKernelSets();
// Pixels of 3 or 4 bytes several a step, the sums within a register by shifted adds and the
// last pixel carried on; other strides as the plain form (tiff_predictor_sse2.cpp).
void accumulateBytesSse2(uint8_t* row, int64_t samples, int stride);

}  // namespace codec
