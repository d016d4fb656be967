#pragma once

#include "formats/psd/effect/psd_effect.h"

namespace codec {

// The "oglw" effect.
class PsdOuterGlowEffect : public PsdEffect {
  public:
    explicit PsdOuterGlowEffect(InputBuffer& input);

    // The fields both glows share: version, blur, intensity, colour, blend, enabled, opacity.
    static uint32_t readGlow(InputBuffer& input);
};

}  // namespace codec
