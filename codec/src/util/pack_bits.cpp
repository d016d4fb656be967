/*
 * Expands PackBits runs with two loops that share the header arithmetic but end on different
 * sides. The strict loop is driven by the output still wanted and throws rather than cut a run;
 * the clipped loop is driven by the input and shortens runs to fit. Both keep `at` and `written`
 * within their spans, so the remaining-size subtractions cannot wrap.
 */
#include "util/pack_bits.h"

#include <algorithm>
#include <cstring>

#include "util/image_exception.h"

namespace codec {

namespace {

[[noreturn]] void throwPastEnd(const char* what) {
    throw ImageException(std::string("PackBits run past the end of the ") + what);
}

size_t unpackStrict(std::span<const uint8_t> in, std::span<uint8_t> out, size_t want) {
    size_t at = 0, written = 0;
    while (written < want) {
        if (at >= in.size()) throwPastEnd("data");
        const int n = static_cast<int8_t>(in[at++]);
        if (n == -128) continue;
        if (n >= 0) {
            const size_t count = static_cast<size_t>(n) + 1;
            if (count > in.size() - at) throwPastEnd("data");
            // Checked before copying, so a throw leaves the earlier runs in `out` and nothing of
            // this one.
            if (count > out.size() - written) throwPastEnd("output");
            std::memcpy(out.data() + written, in.data() + at, count);
            at += count;
            written += count;
        } else {
            // Header 0xFE reads as -2, giving 1 - (-2) = 3 copies of the next byte.
            const size_t count = static_cast<size_t>(1 - n);
            if (at >= in.size()) throwPastEnd("data");
            if (count > out.size() - written) throwPastEnd("output");
            std::memset(out.data() + written, in[at++], count);
            written += count;
        }
    }
    return written;
}

size_t unpackClipped(std::span<const uint8_t> in, std::span<uint8_t> out) {
    size_t at = 0, written = 0;
    while (at < in.size()) {
        const int n = static_cast<int8_t>(in[at++]);
        if (n < 0) {
            if (at >= in.size()) break;
            const size_t count = std::min(static_cast<size_t>(1 - n), out.size() - written);
            // A full output gives a count of 0; the guard also keeps an empty span's possibly null
            // pointer away from memset.
            if (count > 0) std::memset(out.data() + written, in[at], count);
            // The repeated byte is consumed even when nothing was written, or it would be read as
            // the next header.
            ++at;
            written += count;
        } else {
            const size_t count =
                std::min({static_cast<size_t>(n) + 1, in.size() - at, out.size() - written});
            if (count > 0) std::memcpy(out.data() + written, in.data() + at, count);
            // The input moves on by the whole run even where the output cut it.
            at += std::min(static_cast<size_t>(n) + 1, in.size() - at);
            written += count;
        }
    }
    return written;
}

}  // namespace

size_t unpackBits(std::span<const uint8_t> in, std::span<uint8_t> out, size_t want,
                  PackBitsMode mode) {
    return mode == PackBitsMode::strict ? unpackStrict(in, out, want) : unpackClipped(in, out);
}

}  // namespace codec
