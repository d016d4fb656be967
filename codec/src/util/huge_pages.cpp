#include "util/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace codec {

void adviseHugePages(void* p, size_t bytes) noexcept {
#if defined(__linux__)
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t first = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const uintptr_t last = (start + bytes) / kHugePageBytes * kHugePageBytes;
    if (p == nullptr || start + bytes < start || last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace codec
