/*
 * Counts the 0xFF bytes of entropy-coded data and appends that data with a zero after each of
 * them. The writer runs the counter first to size the output exactly, then copies words without
 * 0xFF whole and goes bytewise through the others and the tail.
 */
#include "formats/jpeg/jpeg_encoder_stuffing.h"

#include <cstring>

namespace codec {

size_t countJpegStuffingPlain(const uint8_t* bytes, size_t length) {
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

const KernelSets<JpegStuffingKernels>& jpegStuffingKernelSets() {
    static const KernelSets<JpegStuffingKernels> sets = {
        {"plain", CpuLevel::plain, {countJpegStuffingPlain}},
#if defined(__x86_64__)
        {"avx2", CpuLevel::avx2, {countJpegStuffingAvx2}},
#endif
    };
    return sets;
}

namespace {

// Chosen once at static initialisation; the sets live in a function-local static, so they exist by
// the time this needs them.
const JpegStuffingKernels kJpegStuffingKernels = jpegStuffingKernelSets().best();

}  // namespace

size_t countJpegStuffing(std::span<const uint8_t> bytes) {
    return kJpegStuffingKernels.count(bytes.data(), bytes.size());
}

void writeJpegStuffed(OutputBuffer& out, std::span<const uint8_t> bytes) {
    // The loops below write through a raw pointer without bounds checks, so the full stuffed
    // length is requested before that pointer is taken: FF D8 needs three bytes, FF 00 D8.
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

}  // namespace codec
