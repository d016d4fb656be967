/*
 * Chooses one unpredict kernel at start-up from a table of plain and SSE2 forms, then runs every
 * non-empty block through it.
 */
#include "formats/exr/exr_unpredict.h"

namespace codec {

namespace {

void exrUnpredictAndInterleavePlain(uint8_t* t, size_t n, uint8_t* out) {
    exrUnpredictFrom(t, 1, n);
    // With n = 5, h is 3, so the output order is t[0], t[3], t[1], t[4], t[2].
    exrInterleaveFrom(t, 0, n, out);
}

}  // namespace

const KernelSets<ExrUnpredictKernels>& exrUnpredictKernelSets() {
    static const KernelSets<ExrUnpredictKernels> sets = {
        {"plain", CpuLevel::plain, {exrUnpredictAndInterleavePlain}},
#if defined(__SSE2__)
        {"sse2", CpuLevel::sse2, {exrUnpredictAndInterleaveSse2}},
#endif
    };
    return sets;
}

namespace {

const ExrUnpredictKernels kExrUnpredictKernels = exrUnpredictKernelSets().best();

}  // namespace

void exrUnpredictAndInterleave(std::span<uint8_t> t, std::vector<uint8_t>& out) {
    const size_t n = t.size();
    // Old bytes may stay when the size matches, since the kernel writes all n of them.
    if (out.size() != n) out.assign(n, 0);
    if (n == 0) return;
    kExrUnpredictKernels.unpredictAndInterleave(t.data(), n, out.data());
}

}  // namespace codec
