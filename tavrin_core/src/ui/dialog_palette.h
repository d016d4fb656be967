#pragma once

#include <QPalette>

#include "ui/tavrin_color_scheme.h"

namespace tavrin {

// The palette of Qt's own windows (the file dialogs) in the colours of the frame's scheme, so
// that a dialog opened in dark mode is dark too.
QPalette dialogPalette(const TavrinColorScheme& scheme);

}  // namespace tavrin
