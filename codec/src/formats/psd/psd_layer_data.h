#pragma once

namespace codec {

// One additional-information block of a PSD layer.
class PsdLayerData {
  public:
    virtual ~PsdLayerData() = default;
};

}  // namespace codec
