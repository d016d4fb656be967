#include "memory_policy.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "util/huge_pages.h"

// glibc's own allocator, under the names it exports for programs that interpose malloc.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace bench {

namespace {

constexpr size_t kLarge = size_t{1} << 20;
constexpr int kPoolSlots = 64;

// Large blocks freed under the warm policy, kept for the next request that they fit.
struct Pool {
    void* blocks[kPoolSlots];
    size_t sizes[kPoolSlots];
    int count;
};

Pool pool;
std::atomic<bool> warm{false};
std::atomic_flag lock = ATOMIC_FLAG_INIT;

struct Guard {
    Guard() {
        while (lock.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { lock.clear(std::memory_order_release); }
};

// The smallest kept block of at least `size` bytes whose address has the alignment, taken out
// of the pool; null when none fits.
void* takeFromPool(size_t size, size_t alignment = 1) {
    const Guard guard;
    int best = -1;
    for (int i = 0; i < pool.count; ++i) {
        if (pool.sizes[i] >= size && reinterpret_cast<uintptr_t>(pool.blocks[i]) % alignment == 0 &&
            (best < 0 || pool.sizes[i] < pool.sizes[best])) {
            best = i;
        }
    }
    if (best < 0) return nullptr;
    void* block = pool.blocks[best];
    --pool.count;
    pool.blocks[best] = pool.blocks[pool.count];
    pool.sizes[best] = pool.sizes[pool.count];
    return block;
}

bool keepInPool(void* block, size_t size) {
    const Guard guard;
    if (pool.count == kPoolSlots) return false;
    pool.blocks[pool.count] = block;
    pool.sizes[pool.count] = size;
    ++pool.count;
    return true;
}

void drainPool() {
    for (;;) {
        void* block = nullptr;
        {
            const Guard guard;
            if (pool.count == 0) return;
            block = pool.blocks[--pool.count];
        }
        __libc_free(block);
    }
}

}  // namespace

// The codec advises its own image storage for huge pages; every other large block, the peer
// library's included, gets the same advice here, so neither side's page faults are cheaper.
void* adviseLarge(void* block, size_t size) {
    if (block && size >= codec::kHugePageBytes) codec::adviseHugePages(block, size);
    return block;
}

void setMemoryPolicy(MemoryPolicy policy) {
    // Large blocks come from mmap and go back to the kernel when freed (unless the pool keeps
    // them), so that no run inherits another's touched pages through the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    warm = policy == MemoryPolicy::warm;
    if (!warm) drainPool();
}

const char* toString(MemoryPolicy policy) {
    return policy == MemoryPolicy::warm ? "warm" : "fresh";
}

}  // namespace bench

extern "C" {

void* malloc(size_t size) {
    if (size >= bench::kLarge && bench::warm) {
        if (void* block = bench::takeFromPool(size)) return block;
    }
    return bench::adviseLarge(__libc_malloc(size), size);
}

void* calloc(size_t count, size_t size) {
    size_t total = 0;
    if (!__builtin_mul_overflow(count, size, &total) && total >= bench::kLarge && bench::warm) {
        if (void* block = bench::takeFromPool(total)) return std::memset(block, 0, total);
    }
    return bench::adviseLarge(__libc_calloc(count, size), total);
}

// Aligned blocks (the codec's huge-page storage), by either name, follow the policy too.
void* aligned_alloc(size_t alignment, size_t size) {
    if (size >= bench::kLarge && bench::warm) {
        if (void* block = bench::takeFromPool(size, alignment)) return block;
    }
    return bench::adviseLarge(__libc_memalign(alignment, size), size);
}

int posix_memalign(void** block, size_t alignment, size_t size) {
    void* p = aligned_alloc(alignment, size);
    if (!p) return ENOMEM;
    *block = p;
    return 0;
}

void* realloc(void* block, size_t size) {
    return __libc_realloc(block, size);
}

void free(void* block) {
    if (!block) return;
    if (bench::warm) {
        const size_t size = malloc_usable_size(block);
        if (size >= bench::kLarge && bench::keepInPool(block, size)) return;
    }
    __libc_free(block);
}

}  // extern "C"
