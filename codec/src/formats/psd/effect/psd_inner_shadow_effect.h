#pragma once

#include "formats/psd/effect/psd_effect.h"

namespace codec {

// The "isdw" effect; its body is laid out as the drop shadow's.
class PsdInnerShadowEffect : public PsdEffect {
  public:
    explicit PsdInnerShadowEffect(InputBuffer& input);
};

}  // namespace codec
