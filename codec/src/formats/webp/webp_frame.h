#pragma once

#include <cstdint>

#include "util/input_buffer.h"

namespace codec {

// One ANMF chunk: where the frame goes on the canvas and how it is drawn and disposed.
class WebPFrame {
  public:
    int64_t x = 0;            // twice the stored value
    int64_t y = 0;            // twice the stored value
    int64_t width = 0;        // stored value + 1
    int64_t height = 0;       // stored value + 1
    int64_t duration = 0;     // milliseconds
    bool clearFrame = false;  // flag bit 0 set: dispose the rectangle before the next frame
    bool blendFrame = false;  // flag bit 1 clear: alpha-blend onto the canvas
};

// The chunk walk's kind of WebPFrame: where the frame's own chunks are.
class InternalWebPFrame : public WebPFrame {
  public:
    // Reads the 16-byte ANMF header at the cursor; positions count from input.start.
    static InternalWebPFrame read(InputBuffer& input, int64_t chunkSize);

    int64_t framePosition =
        0;                  // offset of the data after the 16-byte header, from the walk's start
    int64_t frameSize = 0;  // chunk size - 16
};

}  // namespace codec
