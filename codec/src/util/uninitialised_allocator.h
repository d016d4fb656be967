#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "util/huge_pages.h"

namespace codec {

// A std::allocator whose containers default-initialise their elements instead of
// value-initialising them: resize() leaves new bytes as the memory holds them, so a buffer that
// is written whole costs no zero-fill first. Every other construction is std::allocator's.
// Blocks of a huge page and more start at a huge page and are advised for huge pages
// (allocateHugePageAligned): an image's storage is written whole right after it is allocated.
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
        if (n < kHugePageBytes / sizeof(T)) return std::allocator<T>::allocate(n);
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateHugePageAligned(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n < kHugePageBytes / sizeof(T)) {
            std::allocator<T>::deallocate(p, n);
        } else {
            std::free(p);
        }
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
