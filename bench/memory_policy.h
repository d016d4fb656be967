#pragma once

#include <cstddef>

namespace bench {

// The memory policy of a benchmark process, the same for both sides of a comparison: the
// program that links memory_policy.cpp gets every allocation through it (malloc and operator
// new alike, in our code and in the peer library).
//
// - fresh: every large block is mapped when asked for and unmapped when freed, so each run
//   pays for first-touching its pages, as a program decoding one file does.
// - warm: large blocks are kept when freed and handed out again, so runs after the first write
//   into memory that is already touched, as a program working through a batch does.
// Under both, every block of 2 MB or more is advised for huge pages.
enum class MemoryPolicy { fresh, warm };

void setMemoryPolicy(MemoryPolicy policy);

// Huge-page advice for a large block, as the codec gives its image storage (internal to the
// policy's malloc).
void* adviseLarge(void* block, size_t size);
const char* toString(MemoryPolicy policy);

}  // namespace bench
