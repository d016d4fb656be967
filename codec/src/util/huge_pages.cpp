/*
 * Takes small blocks from malloc and places blocks of at least one huge page on a huge-page
 * boundary, then advises the kernel about them.
 */
#include "util/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace codec {

void adviseHugePages(void* p, size_t bytes) noexcept {
#if defined(__linux__)
    const auto start = reinterpret_cast<uintptr_t>(p);
    // The range is rounded inwards so that neighbouring memory is not advised: 4 MB starting at 3
    // MB leaves only 4 to 6 MB.
    const uintptr_t first = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const uintptr_t last = (start + bytes) / kHugePageBytes * kHugePageBytes;
    if (p == nullptr || start + bytes < start || last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* allocateHugePageAligned(size_t bytes) {
    if (bytes < kHugePageBytes) {
        // malloc(0) may return null, which would look like exhausted memory, so at least one byte
        // is requested.
        void* small = std::malloc(std::max<size_t>(bytes, 1));
        if (!small) throw std::bad_alloc();
        return small;
    }
    // posix_memalign takes any size (aligned_alloc wants a multiple of the alignment).
    void* p = nullptr;
    if (posix_memalign(&p, kHugePageBytes, bytes) != 0) p = nullptr;
    if (!p) throw std::bad_alloc();
    adviseHugePages(p, bytes);
    return p;
}

void* allocateHugePageBlock(size_t bytes) {
    if (bytes < kHugePageBytes) return allocateHugePageAligned(bytes);
    // Checked before rounding up, since the addition in wholeHugePages would wrap to a tiny size.
    if (bytes > SIZE_MAX - kHugePageBytes) throw std::bad_alloc();
    return allocateHugePageAligned(wholeHugePages(bytes));
}

}  // namespace codec
