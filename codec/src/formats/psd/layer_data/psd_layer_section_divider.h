#pragma once

#include "formats/psd/psd_layer_data.h"
#include "util/input_buffer.h"

namespace codec {

// The "lsct" block that opens or closes a layer group; it is checked and nothing is kept.
class PsdLayerSectionDivider : public PsdLayerData {
  public:
    // Reads the block: type, then from 12 bytes on a signature ("8BIM", else an ImageException)
    // and blend mode key, from 16 bytes on a sub-type.
    explicit PsdLayerSectionDivider(InputBuffer data);
};

}  // namespace codec
