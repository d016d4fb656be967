#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec {

// What happens to a frame's area before the next frame is drawn (the fcTL byte values).
enum class PngDisposeMode : uint8_t {
    none,
    background,
    previous,
};

// How a frame is drawn onto the canvas (the fcTL byte values).
enum class PngBlendMode : uint8_t {
    source,
    over,
};

// "PngDisposeMode.previous", "PngBlendMode.over" and so on.
std::string toString(PngDisposeMode mode);
std::string toString(PngBlendMode mode);

// The frame control of one fcTL chunk, fields in the chunk's order.
class PngFrame {
  public:
    virtual ~PngFrame() = default;

    // (delayNum / delayDen) * 1000 truncated to whole milliseconds; 0 when either is 0.
    int duration() const;

    int64_t width = 0;
    int64_t height = 0;
    int64_t xOffset = 0;
    int64_t yOffset = 0;
    int delayNum = 0;
    int delayDen = 0;
    PngDisposeMode dispose = PngDisposeMode::none;
    PngBlendMode blend = PngBlendMode::source;
};

// The decoder's own frame control: where its fdAT chunks lie.
class InternalPngFrame : public PngFrame {
  public:
    // The positions of the length fields of the fdAT chunks after this fcTL, in file order.
    std::vector<int64_t> fdat;
};

}  // namespace codec
