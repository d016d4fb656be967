#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

namespace codec {

// zlib's streaming inflate (RFC 1950) over one stream held in one or several pieces (the data
// of consecutive chunks, read in place in order), inflated only as the caller asks, straight
// into the caller's memory, and never past `limit` output bytes in all. The zlib state is
// released when this object goes, on every path.
class Inflater {
  public:
    enum class Status {
        ok,         // the request was filled
        truncated,  // the stream ended (or the data ran out) before the request was filled
        damaged,    // zlib found the data invalid
        limit,      // filling the request would pass the output limit; nothing was written
    };

    explicit Inflater(std::vector<std::span<const uint8_t>> pieces, size_t limit = SIZE_MAX);
    explicit Inflater(std::span<const uint8_t> bytes, size_t limit = SIZE_MAX)
        : Inflater(std::vector<std::span<const uint8_t>>{bytes}, limit) {}
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Fills out[0, count) with the next inflated bytes.
    Status read(uint8_t* out, size_t count);
    // Inflates up to `count` bytes into out; `produced` says how many came. ok when the request
    // was filled, truncated when the stream ended first (also at its proper end).
    Status readSome(uint8_t* out, size_t count, size_t& produced);
    // The stream's end was reached (its checksum read).
    bool ended() const { return ended_; }
    // zlib's description of the damage, when it gave one.
    const char* message() const { return stream_.msg; }
    size_t totalOut() const { return total_; }

  private:
    // Hands zlib the next run of input (avail_in is 32 bits wide); false when none is left.
    bool feed();

    z_stream stream_{};
    std::vector<std::span<const uint8_t>> pieces_;
    size_t piece_ = 0;  // the piece being fed
    size_t fed_ = 0;    // bytes of that piece handed to zlib
    size_t limit_;
    size_t total_ = 0;  // bytes produced so far
    bool ended_ = false;
};

struct InflateResult {
    std::vector<uint8_t> bytes;
    bool complete = false;  // the stream ended within the limit
};

// Decompresses a whole zlib stream, producing at most maxLength bytes: decoding stops at the
// limit, so a stream that expands further costs no more than the limit. Damaged or truncated
// data throws ImageException.
InflateResult inflateLimited(std::span<const uint8_t> bytes, size_t maxLength);

inline std::vector<uint8_t> inflate(std::span<const uint8_t> bytes, size_t maxLength) {
    return inflateLimited(bytes, maxLength).bytes;
}

}  // namespace codec
