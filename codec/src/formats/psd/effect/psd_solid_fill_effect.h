#pragma once

#include "formats/psd/effect/psd_effect.h"

namespace codec {

// The "sofi" effect.
class PsdSolidFillEffect : public PsdEffect {
  public:
    explicit PsdSolidFillEffect(InputBuffer& input);
};

}  // namespace codec
