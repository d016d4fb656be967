#pragma once

#include <cstdint>
#include <span>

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

}  // namespace codec
