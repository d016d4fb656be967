#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "util/huge_pages.h"

namespace codec {

// An allocator for buffers that must start as zeros of which much may stay untouched: the
// memory comes from calloc, which for large blocks takes fresh pages that the system zeroes
// when they are first touched, and the elements are default-initialised, so that making a
// container of n elements writes nothing. Only for trivial types, whose zero bytes are zero.
// Large blocks are advised for huge pages.
template <typename T>
struct ZeroedAllocator {
    static_assert(std::is_trivial_v<T>);
    using value_type = T;

    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        // Fresh pages that are touched later are zeroed a huge page at a time instead of 4 KB
        // at a time (pages calloc has already cleared are only advised).
        if (n >= kHugePageBytes / sizeof(T)) adviseHugePages(p, n * sizeof(T));
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }

    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }

    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace codec
