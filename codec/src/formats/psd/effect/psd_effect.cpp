/*
 * Turns an "lrFX" block into a list of effect objects. readPsdEffects walks the entries with one
 * cursor and gives each effect constructor a second cursor at its body, so what a constructor
 * reads never moves the walk. The constructors share readColor and readBlend to step over fields
 * whose values are dropped.
 */
#include "formats/psd/effect/psd_effect.h"

#include <string>

#include "formats/psd/effect/psd_bevel_effect.h"
#include "formats/psd/effect/psd_drop_shadow_effect.h"
#include "formats/psd/effect/psd_inner_glow_effect.h"
#include "formats/psd/effect/psd_inner_shadow_effect.h"
#include "formats/psd/effect/psd_outer_glow_effect.h"
#include "formats/psd/effect/psd_solid_fill_effect.h"

namespace codec {

// Consumes ten bytes and keeps none; the call only moves the caller's cursor to the next field.
void PsdEffect::readColor(InputBuffer& input) {
    for (int i = 0; i < 5; ++i) input.readUint16();
}

void PsdEffect::readBlend(InputBuffer& input) {
    input.readString(8);
}

std::vector<std::unique_ptr<PsdEffect>> readPsdEffects(const InputBuffer& block) {
    // Reads are bounded by the file, not by the block.
    InputBuffer input = InputBuffer::from(block);
    input.readUint16();  // version
    const uint32_t count = input.readUint16();
    std::vector<std::unique_ptr<PsdEffect>> effects;
    for (uint32_t i = 0; i < count; ++i) {
        input.readString(4);  // signature
        const std::string key = input.readString(4);
        const uint32_t size = input.readUint32();
        // The body's fields need not fill its declared size (versions differ): the next entry
        // starts after the size.
        InputBuffer body = InputBuffer::from(input);
        // Done after body is set and before any constructor runs: with a body at 100 and size 40,
        // the next entry starts at 140 however much the constructor reads.
        input.skip(size);
        std::unique_ptr<PsdEffect> effect;
        if (key == "dsdw") {
            effect = std::make_unique<PsdDropShadowEffect>(body);
        } else if (key == "isdw") {
            effect = std::make_unique<PsdInnerShadowEffect>(body);
        } else if (key == "oglw") {
            effect = std::make_unique<PsdOuterGlowEffect>(body);
        } else if (key == "iglw") {
            effect = std::make_unique<PsdInnerGlowEffect>(body);
        } else if (key == "bevl") {
            effect = std::make_unique<PsdBevelEffect>(body);
        } else if (key == "sofi") {
            effect = std::make_unique<PsdSolidFillEffect>(body);
        }
        // An unknown key leaves the pointer null, so the result may hold fewer than count effects.
        if (effect) effects.push_back(std::move(effect));
    }
    return effects;
}

}  // namespace codec
