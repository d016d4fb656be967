#include "formats/jpeg/jpeg_encoder_stuffing.h"

#include <bit>
#include <cstring>

#include "util/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace codec {

namespace {

size_t countPortable(const uint8_t* bytes, size_t length) {
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (!jpegWordHasFF(word)) continue;
        for (int b = 0; b < 8; ++b) count += bytes[i + b] == 0xFF;
    }
    for (; i < length; ++i) count += bytes[i] == 0xFF;
    return count;
}

#if defined(__x86_64__)
__attribute__((target("avx2,popcnt"))) size_t countAvx2(const uint8_t* bytes, size_t length) {
    const __m256i ff = _mm256_set1_epi8(static_cast<char>(0xFF));
    size_t count = 0;
    size_t i = 0;
    for (; i + 64 <= length; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
        const uint64_t mask =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, ff))) |
            static_cast<uint64_t>(
                static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, ff))))
                << 32;
        count += static_cast<size_t>(std::popcount(mask));
    }
    return count + countPortable(bytes + i, length - i);
}
#endif

JpegStuffingCounter selectCounter() {
#if defined(__x86_64__)
    if (cpuHasAvx2()) return countAvx2;
#endif
    return countPortable;
}

const JpegStuffingCounter kCount = selectCounter();

}  // namespace

size_t countJpegStuffing(std::span<const uint8_t> bytes) {
    return kCount(bytes.data(), bytes.size());
}

void writeJpegStuffed(OutputBuffer& out, std::span<const uint8_t> bytes) {
    out.expandBuffer(out.length() + bytes.size() + countJpegStuffing(bytes));
    uint8_t* p = out.data() + out.length();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (!jpegWordHasFF(word)) {
            std::memcpy(p, &word, 8);
            p += 8;
            continue;
        }
        for (int b = 0; b < 8; ++b) {
            *p++ = bytes[i + b];
            if (bytes[i + b] == 0xFF) *p++ = 0;
        }
    }
    for (; i < bytes.size(); ++i) {
        *p++ = bytes[i];
        if (bytes[i] == 0xFF) *p++ = 0;
    }
    out.setLength(static_cast<size_t>(p - out.data()));
}

std::vector<JpegStuffingKernel> jpegStuffingKernels() {
    std::vector<JpegStuffingKernel> kernels = {{"portable", countPortable}};
#if defined(__x86_64__)
    if (cpuHasAvx2()) kernels.push_back({"avx2", countAvx2});
#endif
    return kernels;
}

}  // namespace codec
