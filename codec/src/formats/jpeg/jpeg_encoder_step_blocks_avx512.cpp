#include "formats/jpeg/jpeg_encoder_step_blocks.h"

#include <algorithm>

#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_tables.h"
#include "util/avx512_intrinsics.h"
#include "util/kernel_set.h"

namespace codec {

#if defined(__x86_64__)

namespace {

// An event, 32 bits, is one code: the value bits that follow it in the low 16 bits, its symbol in
// bits 16..23 and its table in bits 24..26 (as JpegStepCoding::entries orders them, so that bits
// 16..26 index those). The codes are looked up when the events are added: a gather of 16 table
// entries costs more than the scalar loads, for which the adding loop has room.
constexpr int kSymbolShift = 16;
constexpr int kTableShift = 24;
constexpr uint32_t kRunOf16 = 0xF0;

// Blocks a group: 16 blocks of three components take at most 16 x 3 x 68 events (a DC code, 63
// AC codes, or fewer and up to three runs of 16 zeros, and an end of block each), 13 KB, in the
// cache while they are added.
constexpr size_t kGroupBlocks = 16;
// A list of 16 events is stored whole even when fewer are kept.
constexpr size_t kGroupEvents = kGroupBlocks * 3 * 68 + 16;

alignas(64) constexpr uint16_t kLanes[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                             11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                             22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
// What the first pass needs of one component.
struct ComponentCoding {
    const uint16_t* offsets16;
    const uint16_t* magic16;
    const uint16_t* shift16;
    const int32_t* offsets;
    const uint32_t* multipliers;
    uint32_t acTable;  // the tables' bits of its events
    uint32_t dcTable;
};

// The quantised magnitudes of 32 steps.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline __m512i quantize32(__m512i h,
                                                                           const ComponentCoding& c,
                                                                           int at) {
    const __m512i x = _mm512_add_epi16(_mm512_abs_epi16(h), _mm512_load_si512(c.offsets16 + at));
    return _mm512_srlv_epi16(_mm512_mulhi_epu16(x, _mm512_load_si512(c.magic16 + at)),
                             _mm512_load_si512(c.shift16 + at));
}

// The events of up to 16 listed AC values (their quantised values and zigzag positions, on
// 16-bit lanes), of which the first `count` are kept; `last` is the position of the value
// before the first (0 for none).
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline uint32_t* listEvents(
    __m256i values, __m256i positions, unsigned count, int last, const ComponentCoding& c,
    uint32_t* events) {
    const __m512i v = _mm512_cvtepi16_epi32(values);
    const __m512i q = _mm512_abs_epi32(v);
    const __m512i at = _mm512_cvtepu16_epi32(positions);
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i size = _mm512_sub_epi32(_mm512_set1_epi32(32), _mm512_lzcnt_epi32(q));
    // A negative value is coded as its magnitude's complement in `size` bits. The low `size`
    // bits are all ones shifted right, not (1 << size) - 1, which clang 14 crashes on here when
    // it makes debug information.
    const __m512i low =
        _mm512_srlv_epi32(_mm512_set1_epi32(-1), _mm512_sub_epi32(_mm512_set1_epi32(32), size));
    const __m512i valueBits = _mm512_xor_si512(q, _mm512_and_si512(_mm512_srai_epi32(v, 31), low));
    const __m512i before = _mm512_alignr_epi32(at, _mm512_set1_epi32(last), 15);
    const __m512i run = _mm512_sub_epi32(_mm512_sub_epi32(at, before), one);
    // Symbol (run % 16) x 16 + size.
    const __m512i symbol = _mm512_or_si512(
        _mm512_slli_epi32(_mm512_and_si512(run, _mm512_set1_epi32(15)), kSymbolShift + 4),
        _mm512_slli_epi32(size, kSymbolShift));
    const __m512i event = _mm512_ternarylogic_epi32(
        valueBits, _mm512_set1_epi32(static_cast<int>(c.acTable)), symbol, 0xFE);
    const auto kept = static_cast<__mmask16>(_bzhi_u32(0xFFFF, count));
    const __mmask16 longRuns = _mm512_mask_cmpgt_epu32_mask(kept, run, _mm512_set1_epi32(15));
    if (longRuns == 0) [[likely]] {
        _mm512_storeu_si512(events, event);
        return events + count;
    }
    // Runs of 16 zeros go before the codes that follow them.
    alignas(64) uint32_t listed[16];
    alignas(64) uint32_t runs[16];
    _mm512_store_si512(listed, event);
    _mm512_store_si512(runs, _mm512_srli_epi32(run, 4));
    const uint32_t runOf16 = c.acTable | kRunOf16 << kSymbolShift;
    for (unsigned i = 0; i < count; ++i) {
        for (uint32_t r = 0; r < runs[i]; ++r) *events++ = runOf16;
        *events++ = listed[i];
    }
    return events;
}

// The quantised values of 32 steps with their signs.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline __m512i withSigns(__m512i magnitudes,
                                                                          __m512i steps) {
    return _mm512_mask_sub_epi16(magnitudes, _mm512_movepi16_mask(steps), _mm512_setzero_si512(),
                                 magnitudes);
}

// The zigzag position of the n-th (from 1) AC value that is not 0.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline int nthPosition(uint64_t nonZero,
                                                                        unsigned n) {
    return static_cast<int>(_tzcnt_u64(_pdep_u64(uint64_t{1} << (n - 1), nonZero)));
}

// The events of one component's block of quantised values in zigzag order, positions 0 to 31
// in `first` and 32 to 63 in `second` (16-bit lanes), with `dc` the value at position 0: its DC
// code, its AC codes and the end of block unless the last AC value is at position 63.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline uint32_t* valueEvents(
    __m512i first, __m512i second, int32_t dc, const ComponentCoding& c, int32_t& predictor,
    uint32_t* events) {
    const __mmask32 nonZeroA = _mm512_test_epi16_mask(first, first) & ~__mmask32{1};
    const __mmask32 nonZeroB = _mm512_test_epi16_mask(second, second);
    const uint64_t nonZero = nonZeroA | uint64_t{nonZeroB} << 32;

    uint32_t dcBits;
    const int dcSize = jpegValueBits(dc - predictor, dcBits);
    predictor = dc;
    *events++ = dcBits | static_cast<uint32_t>(dcSize) << kSymbolShift | c.dcTable;

    // The values that are not 0 with their signs, listed in order: those of the first half,
    // then the second's.
    const auto countA = static_cast<unsigned>(__builtin_popcount(nonZeroA));
    const auto count = static_cast<unsigned>(__builtin_popcountll(nonZero));
    const __m512i lanes = _mm512_load_si512(kLanes);
    const __m512i valuesA = _mm512_maskz_compress_epi16(nonZeroA, first);
    const __m512i valuesB = _mm512_maskz_compress_epi16(nonZeroB, second);
    const __m512i positionsA = _mm512_maskz_compress_epi16(nonZeroA, lanes);
    const __m512i positionsB =
        _mm512_maskz_compress_epi16(nonZeroB, _mm512_add_epi16(lanes, _mm512_set1_epi16(32)));
    // Entry i of the list: A's i-th while i < countA, else B's (i - countA)-th (bit 5 of an
    // index picks B).
    const __m512i countsA = _mm512_set1_epi16(static_cast<int16_t>(countA));
    const __m512i fromB = _mm512_add_epi16(lanes, _mm512_sub_epi16(_mm512_set1_epi16(32), countsA));
    const __m512i pick =
        _mm512_mask_mov_epi16(lanes, _mm512_cmpge_epu16_mask(lanes, countsA), fromB);
    const __m512i values = _mm512_permutex2var_epi16(valuesA, pick, valuesB);
    const __m512i positions = _mm512_permutex2var_epi16(positionsA, pick, positionsB);

    events = listEvents(_mm512_castsi512_si256(values), _mm512_castsi512_si256(positions),
                        std::min(count, 16u), 0, c, events);
    if (count > 16) [[unlikely]] {
        events = listEvents(_mm512_extracti64x4_epi64(values, 1),
                            _mm512_extracti64x4_epi64(positions, 1), std::min(count - 16, 16u),
                            nthPosition(nonZero, 16), c, events);
        if (count > 32) {
            // Entries 32 on are B's from 32 - countA on (countA is at most 31).
            const __m512i values2 = _mm512_permutexvar_epi16(fromB, valuesB);
            const __m512i positions2 = _mm512_permutexvar_epi16(fromB, positionsB);
            events = listEvents(_mm512_castsi512_si256(values2), _mm512_castsi512_si256(positions2),
                                std::min(count - 32, 16u), nthPosition(nonZero, 32), c, events);
            if (count > 48) {
                events = listEvents(_mm512_extracti64x4_epi64(values2, 1),
                                    _mm512_extracti64x4_epi64(positions2, 1), count - 48,
                                    nthPosition(nonZero, 48), c, events);
            }
        }
    }
    *events = c.acTable;  // symbol 0: the end of block
    return events + (nonZero >> 63 ^ 1);
}

// The events of one component's block of steps.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline uint32_t* blockEvents(
    const int16_t* h, const ComponentCoding& c, int32_t& predictor, uint32_t* events) {
    const __m512i a = _mm512_loadu_si512(h);
    const __m512i b = _mm512_loadu_si512(h + 32);
    const int32_t h0 = h[0];
    const auto dcMagnitude = static_cast<int32_t>(quantizeJpegStepMagnitude(
        static_cast<uint32_t>(h0 < 0 ? -h0 : h0), c.offsets[0], c.multipliers[0]));
    return valueEvents(withSigns(quantize32(a, c, 0), a), withSigns(quantize32(b, c, 32), b),
                       h0 < 0 ? -dcMagnitude : dcMagnitude, c, predictor, events);
}

// 32 quantised values of 32 bits as 16-bit lanes.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline __m512i narrow32(const int32_t* v) {
    return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(_mm512_loadu_si512(v))),
                              _mm512_cvtepi32_epi16(_mm512_loadu_si512(v + 16)), 1);
}

// The events of one component's block of quantised values (32-bit, in zigzag order), which fit
// in 16 bits.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline uint32_t* blockEvents(
    const int32_t* v, const ComponentCoding& c, int32_t& predictor, uint32_t* events) {
    return valueEvents(narrow32(v), narrow32(v + 32), v[0], c, predictor, events);
}

// Adds one event's bits, at most 26 of them, with the codes of JpegStepCoding::entries.
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline void addEvent(
    JpegPackedBits::Cursor& cursor, uint32_t event, const uint32_t* entries) {
    const uint32_t entry = entries[event >> kSymbolShift & 0x7FF];
    cursor.add((entry & 0x7FFFFFF) | (event & 0xFFFF), static_cast<int>(entry >> 27));
}

ComponentCoding componentCoding(const JpegStepCoding& coding, int component) {
    const auto ac = static_cast<uint32_t>(component);
    if (coding.steps == nullptr) {
        return {nullptr,
                nullptr,
                nullptr,
                nullptr,
                nullptr,
                ac << kTableShift,
                (ac + 3) << kTableShift};
    }
    const JpegStepTable& t = *coding.steps;
    const int cls = component == 0 ? 0 : 1;
    return {t.offsets16[cls].data(), t.magic16[cls].data(),     t.shift16[cls].data(),
            t.offsets[cls].data(),   t.multipliers[cls].data(), ac << kTableShift,
            (ac + 3) << kTableShift};
}

// Codes `count` blocks of three components from `source`, 192 steps or values a block (as
// blockEvents takes them): all of a group's events, then their bits.
template <typename T>
[[gnu::always_inline]] PM_TARGET_AVX512_COMPRESS inline void encodeBlocks(
    JpegPackedBits& bits, const T* source, size_t count, const JpegStepCoding& coding,
    int32_t predictors[3]) {
    const ComponentCoding components[3] = {componentCoding(coding, 0), componentCoding(coding, 1),
                                           componentCoding(coding, 2)};
    const uint32_t* const entries = coding.entries.data();
    alignas(64) uint32_t events[kGroupEvents];
    JpegPackedBits::Cursor cursor(bits);
    for (size_t first = 0; first < count; first += kGroupBlocks) {
        const size_t n = std::min(kGroupBlocks, count - first);
        const T* group = source + 192 * first;
        // The next group's entries are fetched while this one is coded.
        const size_t ahead = std::min(kGroupBlocks, count - first - n);
        uint32_t* end = events;
        for (size_t block = 0; block < n; ++block) {
            if (block < ahead) {
                const auto* line = reinterpret_cast<const char*>(group + 192 * (n + block));
                for (size_t offset = 0; offset < 192 * sizeof(T); offset += 64) {
                    __builtin_prefetch(line + offset);
                }
            }
            const T* h = group + 192 * block;
            end = blockEvents(h, components[0], predictors[0], end);
            end = blockEvents(h + 64, components[1], predictors[1], end);
            end = blockEvents(h + 128, components[2], predictors[2], end);
        }
        // At most 7 bits are pending before each pair, and an event is at most 26 bits.
        const uint32_t* e = events;
        for (; e + 2 <= end; e += 2) {
            addEvent(cursor, e[0], entries);
            addEvent(cursor, e[1], entries);
            cursor.flush();
        }
        if (e != end) {
            addEvent(cursor, *e, entries);
            cursor.flush();
        }
    }
    cursor.close();
}

}  // namespace

PM_TARGET_AVX512_COMPRESS void encodeJpegStepBlocksAvx512(JpegPackedBits& bits,
                                                          const int16_t* steps, size_t count,
                                                          const JpegStepCoding& coding,
                                                          int32_t predictors[3]) {
    encodeBlocks(bits, steps, count, coding, predictors);
}

PM_TARGET_AVX512_COMPRESS void encodeJpegValueBlocksAvx512(JpegPackedBits& bits,
                                                           const int32_t* values, size_t count,
                                                           const JpegStepCoding& coding,
                                                           int32_t predictors[3]) {
    encodeBlocks(bits, values, count, coding, predictors);
}

#endif

}  // namespace codec
