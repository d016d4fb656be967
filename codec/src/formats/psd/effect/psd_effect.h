#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "util/input_buffer.h"

namespace codec {

// One layer effect of a layer's "lrFX" block. Effects are read and not rendered.
class PsdEffect {
  public:
    virtual ~PsdEffect() = default;

    uint32_t version = 0;

  protected:
    // The fields the effect bodies share: a colour (five 16-bit values) and a blend signature
    // with its mode key (eight characters).
    static void readColor(InputBuffer& input);
    static void readBlend(InputBuffer& input);
};

// The entries of an "lrFX" block: version, count, then per entry a signature, key, size and
// body. Each entry is positioned by its size; unknown keys give no effect.
std::vector<std::unique_ptr<PsdEffect>> readPsdEffects(const InputBuffer& block);

}  // namespace codec
