/*
 * Converts between doubles and half-precision patterns using two tables that are built together on
 * first use. Decoding is a lookup over all 65536 patterns. Encoding looks up the sign and exponent
 * of the single-precision value, and a zero entry sends subnormal, very large, infinite and NaN
 * inputs to the longer path.
 */
#include "util/float16.h"

#include <bit>
#include <memory>

#include "util/bit_utils.h"

namespace codec {

namespace {

struct Tables {
    uint16_t eLut[512];
    float toFloat[65536];

    Tables() {
        for (int i = 0; i < 256; ++i) {
            // 112 is the difference of the exponent biases, 127 - 15. Entries left at 0 mean that
            // the fast path does not apply.
            const int e = i - 112;
            if (e > 0 && e < 30) {
                eLut[i] = static_cast<uint16_t>(e * 1024);
                eLut[i + 256] = static_cast<uint16_t>(e * 1024 + 0x8000);
            } else {
                eLut[i] = 0;
                eLut[i + 256] = 0;
            }
        }
        for (uint32_t h = 0; h < 65536; ++h) {
            const uint32_t s = (h >> 15) & 1;
            uint32_t e = (h >> 10) & 0x1F;
            uint32_t m = h & 0x3FF;
            uint32_t bits;
            if (e == 0) {
                if (m == 0) {
                    bits = s << 31;
                } else {
                    int k = 0;
                    // Shifts a subnormal until its leading one reaches the implicit position: m =
                    // 0x200 takes one shift, giving exponent 112, which is 2^-15.
                    while ((m & 0x400) == 0) {
                        m <<= 1;
                        ++k;
                    }
                    m &= 0x3FF;
                    bits = (s << 31) | (static_cast<uint32_t>(113 - k) << 23) | (m << 13);
                }
            } else if (e == 31) {
                bits = (s << 31) | 0x7F800000u | (m << 13);
            } else {
                bits = (s << 31) | ((e + 112) << 23) | (m << 13);
            }
            toFloat[h] = std::bit_cast<float>(bits);
        }
    }
};

const Tables& tables() {
    static const std::unique_ptr<Tables> t = std::make_unique<Tables>();
    return *t;
}

}  // namespace

const float* Float16::toFloatTable() {
    return tables().toFloat;
}
const uint16_t* Float16::exponentTable() {
    return tables().eLut;
}

uint16_t Float16::doubleToFloat16(double value) {
    const uint32_t b = float32ToUint32(value);
    // Zero is settled first and keeps its sign: -0.0 gives 0x8000.
    if ((b & 0x7FFFFFFFu) == 0) return static_cast<uint16_t>(b >> 16);
    const uint16_t* eLut = exponentTable();
    const uint16_t fast = eLut[b >> 23];
    if (fast != 0) {
        const uint32_t m = b & 0x7FFFFF;
        // Adding 0x0FFF plus the lowest kept bit rounds an exact tie up only when that bit is odd.
        // A carry out of the mantissa runs into the exponent field, which is the correct next
        // value.
        return static_cast<uint16_t>(fast + ((m + 0x0FFF + ((m >> 13) & 1)) >> 13));
    }
    const uint32_t s = (b >> 16) & 0x8000;
    int e = static_cast<int>((b >> 23) & 0xFF) - 112;
    uint32_t m = b & 0x7FFFFF;
    if (e <= 0) {
        // Below 2^-25, half the smallest subnormal, everything rounds to signed zero.
        if (e < -10) return static_cast<uint16_t>(s);
        m |= 0x800000;
        // The implicit one becomes explicit and the shift grows as the exponent falls: 2^-24 has e
        // = -9, t = 23 and gives 1.
        const int t = 14 - e;
        const uint32_t a = (1u << (t - 1)) - 1;
        const uint32_t bit = (m >> t) & 1;
        return static_cast<uint16_t>(s | ((m + a + bit) >> t));
    }
    if (e == 255 - 112) {
        if (m == 0) return static_cast<uint16_t>(s | 0x7C00);
        m >>= 13;
        // If the top ten payload bits are all zero, a bit is set so that the NaN does not turn
        // into infinity.
        return static_cast<uint16_t>(s | 0x7C00 | m | (m == 0 ? 1 : 0));
    }
    // Only e of 30 or more arrives here. 65520 carries out of the mantissa, e becomes 31, and the
    // result is infinity.
    m = m + 0x0FFF + ((m >> 13) & 1);
    if (m & 0x800000) {
        m = 0;
        e += 1;
    }
    if (e > 30) return static_cast<uint16_t>(s | 0x7C00);
    return static_cast<uint16_t>(s | (static_cast<uint32_t>(e) << 10) | (m >> 13));
}

}  // namespace codec
