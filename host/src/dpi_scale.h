#pragma once

namespace host {

// The scale of a monitor against the 96 DPI that unscaled pixels are meant for.
inline double ScaleFactorForDpi(unsigned int dpi) {
    return dpi / 96.0;
}

// An unscaled length or position in pixels of a monitor with that scale, truncated towards zero.
inline int Scale(int unscaled, double scale_factor) {
    return static_cast<int>(unscaled * scale_factor);
}

}  // namespace host
