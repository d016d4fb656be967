#include "formats/jpeg/jpeg_encoder_step_blocks.h"
#include "formats/jpeg/jpeg_encoder_step_blocks_lanes.h"
#include "formats/jpeg/jpeg_encoder_step_lanes.h"
#include "util/kernel_set.h"

#if defined(__x86_64__)

namespace codec {

// With AVX2 and its bit-manipulation instructions (lzcnt for the sizes, shifts and masks by a
// register that leave the flags alone), each block's masks are found just before its codes:
// one pass over the steps, which the coding then reads from the cache. The steps are fetched
// a few blocks ahead.
namespace {

constexpr size_t kAheadBlocks = 8;

}  // namespace

PM_TARGET_AVX2_BIT_MANIPULATION void encodeJpegStepBlocksAvx2(JpegPackedBits& bits,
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

}  // namespace codec

#endif
