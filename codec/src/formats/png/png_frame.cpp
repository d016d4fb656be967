/*
 * Names the frame control modes and converts a frame's delay to milliseconds; a mode outside its
 * enumerators gets the name of the zero value.
 */
#include "formats/png/png_frame.h"

namespace codec {

std::string toString(PngDisposeMode mode) {
    switch (mode) {
        case PngDisposeMode::none:
            return "PngDisposeMode.none";
        case PngDisposeMode::background:
            return "PngDisposeMode.background";
        case PngDisposeMode::previous:
            return "PngDisposeMode.previous";
    }
    return "PngDisposeMode.none";
}

std::string toString(PngBlendMode mode) {
    return mode == PngBlendMode::over ? "PngBlendMode.over" : "PngBlendMode.source";
}

int PngFrame::duration() const {
    if (delayNum == 0 || delayDen == 0) return 0;
    // Dividing as double keeps the fraction: 1/30 gives 33.33 and is cut to 33, where integer
    // division would give 0.
    return static_cast<int>(static_cast<double>(delayNum) / delayDen * 1000.0);
}

}  // namespace codec
