#pragma once

#include "formats/psd/effect/psd_effect.h"

namespace codec {

// The "dsdw" effect.
class PsdDropShadowEffect : public PsdEffect {
  public:
    explicit PsdDropShadowEffect(InputBuffer& input);
};

}  // namespace codec
