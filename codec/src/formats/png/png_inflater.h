#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <zlib.h>

namespace codec {

// zlib's streaming inflate over the compressed image data of one frame: the pieces (the data
// of its IDAT or fdAT chunks, in file order) are read in place as one stream, and bytes are
// inflated only as the rows ask for them, straight into the caller's row.
// The inflater is released when this object goes, on every path.
class PngInflater {
  public:
    enum class Status {
        ok,         // the request was filled
        truncated,  // the stream ended (or the data ran out) before the request was filled
        damaged,    // zlib found the data invalid
    };

    explicit PngInflater(std::vector<std::span<const uint8_t>> pieces);
    ~PngInflater();
    PngInflater(const PngInflater&) = delete;
    PngInflater& operator=(const PngInflater&) = delete;

    // Fills out[0, count) with the next inflated bytes.
    Status read(uint8_t* out, size_t count);

  private:
    // Hands zlib the next run of input (avail_in is 32 bits wide); false when none is left.
    bool feed();

    z_stream stream_{};
    std::vector<std::span<const uint8_t>> pieces_;
    size_t piece_ = 0;  // the piece being fed
    size_t fed_ = 0;    // bytes of that piece handed to zlib
    bool ended_ = false;
};

}  // namespace codec
