#pragma once

#include "formats/psd/effect/psd_effect.h"

namespace codec {

// The "bevl" effect.
class PsdBevelEffect : public PsdEffect {
  public:
    explicit PsdBevelEffect(InputBuffer& input);
};

}  // namespace codec
