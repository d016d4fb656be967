#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "util/huge_pages.h"

namespace codec {

// A std::allocator whose containers default-initialise their elements instead of
// value-initialising them: resize() leaves new bytes as the memory holds them, so a buffer that
// is written whole costs no zero-fill first. Every other construction is std::allocator's.
// Blocks of a huge page and more are advised for huge pages: an image's storage is written
// whole right after it is allocated.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        T* p = std::allocator<T>::allocate(n);
        if (n >= kHugePageBytes / sizeof(T)) adviseHugePages(p, n * sizeof(T));
        return p;
    }

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};

}  // namespace codec
