/*
 * Undoes the differencing of TIFF samples in place on a decoded tile buffer and brings multi-byte
 * samples into machine order. Rows are independent, and within a row each sample is added to the
 * one a pixel further on. Rows of bytes go through a kernel chosen once from the plain and SSE2
 * forms. Integer samples must be swapped before undoHorizontalPredictor, as its carries cross
 * bytes; undoFloatPredictor works on single bytes and writes machine order itself, so no swap
 * belongs after it.
 */
#include "formats/tiff/tiff_predictor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace codec {

namespace {

// Copied bytewise because p need not be aligned for T.
template <typename T>
T loadNative(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void storeNative(uint8_t* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

inline uint16_t byteSwap(uint16_t v) {
    return __builtin_bswap16(v);
}
inline uint32_t byteSwap(uint32_t v) {
    return __builtin_bswap32(v);
}
inline uint64_t byteSwap(uint64_t v) {
    return __builtin_bswap64(v);
}

void accumulateBytesPlain(uint8_t* row, int64_t samples, int stride) {
    accumulateBytesFrom(row, stride, samples, stride);
}

}  // namespace

const KernelSets<TiffPredictorKernels>& tiffPredictorKernelSets() {
    static const KernelSets<TiffPredictorKernels> sets = {
        {"plain", CpuLevel::plain, {accumulateBytesPlain}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {accumulateBytesSse2}},
#endif
    };
    return sets;
}

namespace {

// Chosen once during start-up; going through the function makes sure the table is built before it
// is used.
const TiffPredictorKernels kTiffPredictorKernels = tiffPredictorKernelSets().best();

template <typename T>
void swapAll(std::span<uint8_t> data) {
    // Whole samples only: 7 bytes of 16-bit data give 3 swaps and leave the last byte alone.
    const size_t n = data.size() / sizeof(T);
    uint8_t* p = data.data();
    for (size_t i = 0; i < n; ++i, p += sizeof(T)) storeNative(p, byteSwap(loadNative<T>(p)));
}

// One row: sample i gets sample i - stride added.
template <typename T>
void accumulate(uint8_t* row, int64_t samples, int stride) {
    if constexpr (sizeof(T) == 1) {
        kTiffPredictorKernels.accumulateBytes(row, samples, stride);
    } else {
        // Must run left to right, so that the left neighbour is already final. Sums wrap at the
        // sample's width: 65530 + 10 gives 4 in 16 bits.
        for (int64_t i = stride; i < samples; ++i) {
            uint8_t* p = row + i * static_cast<int64_t>(sizeof(T));
            const T left = loadNative<T>(p - stride * static_cast<int64_t>(sizeof(T)));
            storeNative(p, static_cast<T>(loadNative<T>(p) + left));
        }
    }
}

template <typename T>
void undoRows(std::span<uint8_t> data, const TiffRowGeometry& g) {
    const int64_t rowBytes = g.rowBytes();
    const auto size = static_cast<int64_t>(data.size());
    // An empty geometry has rowBytes 0 and would never advance, hence the second condition.
    for (int64_t at = 0; at < size && rowBytes > 0; at += rowBytes) {
        const int64_t bytes = std::min(rowBytes, size - at);
        accumulate<T>(data.data() + at, bytes / g.bytesPerSample, g.samplesPerPixel);
    }
}

}  // namespace

void swapSamplesToNative(std::span<uint8_t> data, int bytesPerSample, bool bigEndian) {
    if (bigEndian == (std::endian::native == std::endian::big)) return;
    switch (bytesPerSample) {
        case 2:
            swapAll<uint16_t>(data);
            break;
        case 4:
            swapAll<uint32_t>(data);
            break;
        case 8:
            swapAll<uint64_t>(data);
            break;
        default:
            break;
    }
}

void undoHorizontalPredictor(std::span<uint8_t> data, const TiffRowGeometry& g) {
    switch (g.bytesPerSample) {
        case 1:
            undoRows<uint8_t>(data, g);
            break;
        case 2:
            undoRows<uint16_t>(data, g);
            break;
        case 4:
            undoRows<uint32_t>(data, g);
            break;
        case 8:
            undoRows<uint64_t>(data, g);
            break;
        default:
            break;
    }
}

void undoFloatPredictor(std::span<uint8_t> data, const TiffRowGeometry& g) {
    const int64_t rowBytes = g.rowBytes();
    const int64_t samples = g.rowPixels * g.samplesPerPixel;
    const int bytes = g.bytesPerSample;
    std::vector<uint8_t> planes(static_cast<size_t>(std::max<int64_t>(rowBytes, 0)));
    const auto size = static_cast<int64_t>(data.size());
    for (int64_t at = 0; rowBytes > 0 && at + rowBytes <= size; at += rowBytes) {
        uint8_t* row = data.data() + at;
        // The differencing ran over the byte planes, so the stride is samplesPerPixel bytes
        // whatever the sample's width.
        accumulate<uint8_t>(row, rowBytes, g.samplesPerPixel);
        std::memcpy(planes.data(), row, static_cast<size_t>(rowBytes));
        // Plane b holds byte b (most significant first) of every sample of the row.
        for (int b = 0; b < bytes; ++b) {
            // On a little-endian machine with 4-byte samples, plane 0 goes to byte 3, the most
            // significant.
            const int target = std::endian::native == std::endian::big ? b : bytes - 1 - b;
            const uint8_t* plane = planes.data() + b * samples;
            for (int64_t i = 0; i < samples; ++i) row[i * bytes + target] = plane[i];
        }
    }
}

}  // namespace codec
