#pragma once

#include <cstdint>
#include <span>

namespace codec {

// Whether zlib's inflate reads this zlib stream (RFC 1950) as libdeflate does, for a stream
// that libdeflate has already decoded whole. libdeflate accepts a few streams that zlib
// refuses: dynamic blocks that declare more than 286 length or 30 distance codes, code-length
// repeats that run past the declared codes, distance codes with one code of one bit read as if
// complete (its unused code word too) or empty ones read as distance 1, and the length codes
// 286 and 287 and distance codes 30 and 31 of fixed blocks. This walks the blocks' headers and
// codes, producing nothing, and answers false at the first such thing or anything else it
// cannot follow; the caller then lets zlib decide how the stream fails or ends. The codes of a
// last block whose codes are complete are not walked: the two read every one of them alike.
bool zlibReadsAlike(std::span<const uint8_t> stream);

}  // namespace codec
