#pragma once

#include "formats/psd/effect/psd_effect.h"

namespace codec {

// The "iglw" effect.
class PsdInnerGlowEffect : public PsdEffect {
  public:
    explicit PsdInnerGlowEffect(InputBuffer& input);
};

}  // namespace codec
