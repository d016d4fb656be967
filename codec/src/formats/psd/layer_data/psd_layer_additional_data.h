#pragma once

#include "formats/psd/psd_layer_data.h"
#include "util/input_buffer.h"

namespace codec {

// An additional-information block kept as a view of its bytes.
class PsdLayerAdditionalData : public PsdLayerData {
  public:
    explicit PsdLayerAdditionalData(const InputBuffer& data) : data(data) {}

    InputBuffer data;
};

}  // namespace codec
