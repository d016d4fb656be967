#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace codec {

// One whole zlib stream (RFC 1950) inflated in one call by libdeflate, for data whose inflated
// size is known: several times faster than zlib's streaming inflate, which stays for streams
// read as they come and as the fallback here.
//
// Gives the bytes produced when the stream ended inside `out` with its checksum right and zlib
// would read it alike (zlibReadsAlike); else nothing, and out's contents are unspecified: the
// stream is damaged, cut short, longer than `out` or one that zlib refuses, and the caller runs
// zlib's inflate over it to fail or end exactly as before.
std::optional<size_t> inflateWhole(std::span<const uint8_t> stream, std::span<uint8_t> out);

// The stream's first maxLength bytes at most, as inflateLimited gives them: through
// inflateWhole into `buffer` (grown as needed, its memory kept by the caller for the next
// stream), through zlib when that gives nothing. Damaged or truncated data throws
// ImageException as inflateLimited does. The bytes are the start of `buffer`.
std::span<uint8_t> inflateWholeLimited(std::span<const uint8_t> stream, size_t maxLength,
                                       std::vector<uint8_t>& buffer);

// The most one byte of deflate data can expand to: a 258-byte match from a one-bit length code
// and a one-bit distance code, four to a byte (with a little for the stream's framing). A
// buffer sized past this for a stream is never filled.
inline constexpr size_t kMaxDeflateExpansion = 1032;
inline constexpr size_t kDeflateExpansionSlack = 1024;
size_t deflateReach(size_t compressedBytes);

}  // namespace codec
