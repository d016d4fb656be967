/*
 * Reads the body through a temporary drop shadow effect, keeping only its version.
 */
#include "formats/psd/effect/psd_inner_shadow_effect.h"

#include "formats/psd/effect/psd_drop_shadow_effect.h"

namespace codec {

PsdInnerShadowEffect::PsdInnerShadowEffect(InputBuffer& input) {
    version = PsdDropShadowEffect(input).version;
}

}  // namespace codec
