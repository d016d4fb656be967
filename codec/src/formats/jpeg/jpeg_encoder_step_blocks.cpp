#include "formats/jpeg/jpeg_encoder_step_blocks.h"

#include <algorithm>

#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_events.h"
#include "util/cpu_features.h"

namespace codec {

namespace {

// Blocks are coded a group at a time: first the non-zero masks of the group's components (a
// quick pass over its steps, which also brings them into the cache), then the codes.
constexpr size_t kGroupBlocks = 32;

[[gnu::always_inline]] inline void encodeBlocks(JpegPackedBits& bits, const int16_t* steps,
                                                size_t count, const JpegStepCoding& coding,
                                                int32_t predictors[3]) {
    const JpegStepTable& t = *coding.steps;
    const JpegStepClass classes[3] = {{t.offsets[0].data(), t.multipliers[0].data()},
                                      {t.offsets[1].data(), t.multipliers[1].data()},
                                      {t.offsets[1].data(), t.multipliers[1].data()}};
    const int16_t* const limits[3] = {t.limits[0].data(), t.limits[1].data(), t.limits[1].data()};
    JpegPackedBits::Cursor cursor(bits);
    uint64_t masks[3 * kGroupBlocks];
    for (size_t first = 0; first < count; first += kGroupBlocks) {
        const size_t n = std::min(kGroupBlocks, count - first);
        const int16_t* group = steps + 192 * first;
        jpegStepsNonZeroBlocks(group, n, limits, masks);
        // The next group's steps (`ahead` blocks) are fetched while this one is coded, so that
        // finding its masks does not wait for memory.
        const size_t ahead = std::min(kGroupBlocks, count - first - n);
        for (size_t block = 0; block < n; ++block) {
            if (block < ahead) {
                const auto* line = reinterpret_cast<const char*>(group + 192 * (n + block));
                for (int offset = 0; offset < 384; offset += 64) __builtin_prefetch(line + offset);
            }
            const int16_t* h = group + 192 * block;
            const uint64_t* m = masks + 3 * block;
            encodeJpegStepBlock(cursor, h, m[0], classes[0], predictors[0], *coding.dc[0],
                                *coding.ac[0]);
            encodeJpegStepBlock(cursor, h + 64, m[1], classes[1], predictors[1], *coding.dc[1],
                                *coding.ac[1]);
            encodeJpegStepBlock(cursor, h + 128, m[2], classes[2], predictors[2], *coding.dc[2],
                                *coding.ac[2]);
        }
    }
    cursor.close();
}

void encodePortable(JpegPackedBits& bits, const int16_t* steps, size_t count,
                    const JpegStepCoding& coding, int32_t* predictors) {
    encodeBlocks(bits, steps, count, coding, predictors);
}

#if defined(__x86_64__)
// The same code with the bit-manipulation instructions of AVX2 processors: lzcnt for the sizes,
// shifts and masks by a register that leave the flags alone.
__attribute__((target("avx2,bmi,bmi2,lzcnt"))) void encodeAvx2(JpegPackedBits& bits,
                                                               const int16_t* steps, size_t count,
                                                               const JpegStepCoding& coding,
                                                               int32_t* predictors) {
    encodeBlocks(bits, steps, count, coding, predictors);
}

#endif

JpegStepBlocksKernel selectKernel() {
#if defined(__x86_64__)
    if (cpuHasAvx512Compress()) return encodeJpegStepBlocksAvx512;
    if (cpuHasAvx2BitManipulation()) return encodeAvx2;
#endif
    return encodePortable;
}

const JpegStepBlocksKernel kKernel = selectKernel();

}  // namespace

void encodeJpegStepBlocks(JpegPackedBits& bits, const int16_t* steps, size_t count,
                          const JpegStepCoding& coding, int32_t predictors[3]) {
    kKernel(bits, steps, count, coding, predictors);
}

std::vector<JpegStepBlocksKernels> jpegStepBlocksKernels() {
    std::vector<JpegStepBlocksKernels> kernels = {{"portable", encodePortable}};
#if defined(__x86_64__)
    if (cpuHasAvx2BitManipulation()) kernels.push_back({"avx2", encodeAvx2});
    if (cpuHasAvx512Compress()) kernels.push_back({"avx512", encodeJpegStepBlocksAvx512});
#endif
    return kernels;
}

}  // namespace codec
