#pragma once

#include <cstddef>

namespace codec {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// `bytes` rounded up to whole huge pages (bytes <= SIZE_MAX - kHugePageBytes).
inline constexpr size_t wholeHugePages(size_t bytes) {
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

// Asks the kernel to back the whole huge pages inside [p, p + bytes) with huge pages (on Linux;
// elsewhere it does nothing). A buffer of tens of megabytes written soon after it is allocated
// then takes one page fault per 2 MB instead of one per 4 KB, and on virtual machines those
// faults cost more than writing the bytes. Advice only: contents and ownership are unchanged,
// and a refusal is ignored.
void adviseHugePages(void* p, size_t bytes) noexcept;

// Uninitialised storage of `bytes` whose whole huge pages are advised: a block of a huge page
// and more starts at a huge page, so that all but its last partial huge page take one fault per
// 2 MB (an unaligned block has a partial huge page at either end). Freed with std::free; throws
// std::bad_alloc when there is no memory.
void* allocateHugePageAligned(size_t bytes);

// The same, for a buffer that is about to be written: a block of a huge page and more is rounded
// up to whole ones, so that none of its 4 KB pages is faulted in on its own.
void* allocateHugePageBlock(size_t bytes);

}  // namespace codec
