#include "formats/tiff/tiff_predictor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "formats/tiff/tiff_predictor_sse2.h"

namespace codec {

namespace {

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

template <typename T>
void swapAll(std::span<uint8_t> data) {
    const size_t n = data.size() / sizeof(T);
    uint8_t* p = data.data();
    for (size_t i = 0; i < n; ++i, p += sizeof(T)) storeNative(p, byteSwap(loadNative<T>(p)));
}

// Bytes of pixels of N samples: the running sums stay in registers.
template <int N>
void accumulatePixels(uint8_t* row, int64_t samples) {
    uint8_t sum[N];
    for (int k = 0; k < N; ++k) sum[k] = row[k];
    int64_t i = N;
    for (; i + N <= samples; i += N) {
        for (int k = 0; k < N; ++k) {
            sum[k] = static_cast<uint8_t>(sum[k] + row[i + k]);
            row[i + k] = sum[k];
        }
    }
    for (; i < samples; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - N]);
}

// One row: sample i gets sample i - stride added.
template <typename T>
void accumulate(uint8_t* row, int64_t samples, int stride) {
    if constexpr (sizeof(T) == 1) {
        if ((stride == 3 || stride == 4) && samples >= stride) {
            // Several pixels a vector step, then the rest of the row as the plain form does it.
            for (int64_t i = accumulatePixelsSse2(row, samples, stride); i < samples; ++i) {
                row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
            }
            return;
        }
        if (stride == 3 && samples >= 3) return accumulatePixels<3>(row, samples);
        if (stride == 4 && samples >= 4) return accumulatePixels<4>(row, samples);
        for (int64_t i = stride; i < samples; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + row[i - stride]);
        }
    } else {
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
        accumulate<uint8_t>(row, rowBytes, g.samplesPerPixel);
        std::memcpy(planes.data(), row, static_cast<size_t>(rowBytes));
        // Plane b holds byte b (most significant first) of every sample of the row.
        for (int b = 0; b < bytes; ++b) {
            const int target = std::endian::native == std::endian::big ? b : bytes - 1 - b;
            const uint8_t* plane = planes.data() + b * samples;
            for (int64_t i = 0; i < samples; ++i) row[i * bytes + target] = plane[i];
        }
    }
}

}  // namespace codec
