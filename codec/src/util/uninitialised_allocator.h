#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace codec {

// A std::allocator whose containers default-initialise their elements instead of
// value-initialising them: resize() leaves new bytes as the memory holds them, so a buffer that
// is written whole costs no zero-fill first. Every other construction is std::allocator's.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };

    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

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
