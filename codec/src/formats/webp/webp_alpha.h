#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "formats/webp/vp8l.h"
#include "formats/webp/webp_info.h"
#include "util/input_buffer.h"

namespace codec {

// The alpha plane of a lossy image (an ALPH chunk): raw or lossless-compressed, optionally
// filtered, decoded a band of rows at a time into a width x height byte plane.
class WebPAlpha {
  public:
    // Reads the header byte at the input's cursor; the data runs to the input's end. Errors in
    // a lossless plane's stream header raise ImageException here.
    WebPAlpha(const InputBuffer& input, int width, int height);
    WebPAlpha(const WebPAlpha&) = delete;
    WebPAlpha& operator=(const WebPAlpha&) = delete;

    // Fills rows row to row + numRows - 1 of `output` (index y * width + x) with final alpha
    // values. False for a reserved header value, short raw data, a failing lossless plane or a
    // band outside the plane.
    bool decode(int row, int numRows, std::span<uint8_t> output);

    InputBuffer input;
    int width;
    int height;
    int method = 0;         // 0 raw, 1 lossless
    int filter = 0;         // 0 none, 1 horizontal, 2 vertical, 3 gradient
    int preProcessing = 0;  // 0 none, 1 level reduction
    int rsrv = 1;           // reserved bits; 1 also marks raw data that is too short
    bool isAlphaDecoded = false;
    bool use8b = false;

  private:
    WebPInfo info_;
    std::unique_ptr<VP8L> vp8l_;
};

}  // namespace codec
