#pragma once

#include <cstddef>

namespace codec {

inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the kernel to back the whole huge pages inside [p, p + bytes) with huge pages (on Linux;
// elsewhere it does nothing). A buffer of tens of megabytes written soon after it is allocated
// then takes one page fault per 2 MB instead of one per 4 KB, and on virtual machines those
// faults cost more than writing the bytes. Advice only: contents and ownership are unchanged,
// and a refusal is ignored.
void adviseHugePages(void* p, size_t bytes) noexcept;

// Uninitialised storage of at least `bytes` for a buffer that is about to be written: blocks of
// a huge page and more are aligned to huge pages, rounded up to whole ones and advised, so that
// none of their 4 KB pages is faulted in on its own. Freed with std::free; throws
// std::bad_alloc when there is no memory.
void* allocateHugePageBlock(size_t bytes);

}  // namespace codec
