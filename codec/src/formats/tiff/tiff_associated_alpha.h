#pragma once

#include "image/image.h"

namespace codec {

// Turns colours premultiplied by alpha (ExtraSamples 1, associated alpha) back into plain ones:
// each colour channel is divided by the last channel, rounded and kept within the range.
// Pixels of alpha 0 are left as they are.
void unassociateAlpha(Image& image);

// One integer sample premultiplied by `alpha`, divided back as unassociateAlpha divides a
// channel: rounded half up and kept within `max`; unchanged when alpha is 0.
double unassociatedSample(double value, double alpha, double max);

}  // namespace codec
