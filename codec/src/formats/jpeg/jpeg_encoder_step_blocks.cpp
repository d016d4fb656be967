#include "formats/jpeg/jpeg_encoder_step_blocks.h"

#include <algorithm>

#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_events.h"
#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "util/cpu_features.h"

namespace codec {

namespace {

// The classes of the three components: Y, then Cb and Cr alike.
struct StepClasses {
    JpegStepClass of[3];
    explicit StepClasses(const JpegStepTable& t)
        : of{{t.offsets[0].data(), t.multipliers[0].data()},
             {t.offsets[1].data(), t.multipliers[1].data()},
             {t.offsets[1].data(), t.multipliers[1].data()}} {}
};

// The codes of the three blocks at one position, given their masks, each component at its own
// place in the code (their values differ in kind, and so do their branches).
[[gnu::always_inline]] inline void encodeTriple(JpegPackedBits::Cursor& cursor, const int16_t* h,
                                                const uint64_t masks[3], const StepClasses& classes,
                                                const JpegStepCoding& coding,
                                                int32_t predictors[3]) {
    encodeJpegStepBlock(cursor, h, masks[0], classes.of[0], predictors[0], *coding.dc[0],
                        *coding.ac[0]);
    encodeJpegStepBlock(cursor, h + 64, masks[1], classes.of[1], predictors[1], *coding.dc[1],
                        *coding.ac[1]);
    encodeJpegStepBlock(cursor, h + 128, masks[2], classes.of[2], predictors[2], *coding.dc[2],
                        *coding.ac[2]);
}

// The portable coder goes a group of blocks at a time: first the non-zero masks of the group's
// components (a quick pass over its steps, which also brings them into the cache), then the
// codes.
constexpr size_t kGroupBlocks = 32;

void encodePortable(JpegPackedBits& bits, const int16_t* steps, size_t count,
                    const JpegStepCoding& coding, int32_t* predictors) {
    const JpegStepTable& t = *coding.steps;
    const StepClasses classes(t);
    const int16_t* const limits[3] = {t.limits[0].data(), t.limits[1].data(), t.limits[1].data()};
    JpegPackedBits::Cursor cursor(bits);
    uint64_t masks[3 * kGroupBlocks];
    for (size_t first = 0; first < count; first += kGroupBlocks) {
        const size_t n = std::min(kGroupBlocks, count - first);
        const int16_t* group = steps + 192 * first;
        jpegStepsNonZeroBlocks(group, n, limits, masks);
        for (size_t block = 0; block < n; ++block) {
            encodeTriple(cursor, group + 192 * block, masks + 3 * block, classes, coding,
                         predictors);
        }
    }
    cursor.close();
}

#if defined(__x86_64__)
// With AVX2 and its bit-manipulation instructions (lzcnt for the sizes, shifts and masks by a
// register that leave the flags alone), each block's masks are found just before its codes:
// one pass over the steps, which the coding then reads from the cache. The steps are fetched
// a few blocks ahead.
constexpr size_t kAheadBlocks = 8;

__attribute__((target("avx2,bmi,bmi2,lzcnt"))) void encodeAvx2(JpegPackedBits& bits,
                                                               const int16_t* steps, size_t count,
                                                               const JpegStepCoding& coding,
                                                               int32_t* predictors) {
    const JpegStepTable& t = *coding.steps;
    const StepClasses classes(t);
    JpegPackedBits::Cursor cursor(bits);
    for (size_t block = 0; block < count; ++block) {
        const int16_t* h = steps + 192 * block;
        if (block + kAheadBlocks < count) {
            const auto* line = reinterpret_cast<const char*>(h + 192 * kAheadBlocks);
            for (int offset = 0; offset < 384; offset += 64) __builtin_prefetch(line + offset);
        }
        const uint64_t masks[3] = {jpegStepsNonZeroAvx2(h, t.limits[0].data()),
                                   jpegStepsNonZeroAvx2(h + 64, t.limits[1].data()),
                                   jpegStepsNonZeroAvx2(h + 128, t.limits[1].data())};
        encodeTriple(cursor, h, masks, classes, coding, predictors);
    }
    cursor.close();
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
