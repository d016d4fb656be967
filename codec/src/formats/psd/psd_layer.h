#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/psd/effect/psd_effect.h"
#include "formats/psd/psd_channel.h"
#include "formats/psd/psd_layer_data.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

class PsdImage;

// One layer record of a PSD document and, once read, its planes converted into an image.
class PsdLayer {
  public:
    // Reads the record at the input's position: rectangle, channel records, blend mode, opacity,
    // flags and the extra data (mask, blending ranges, name, additional information blocks).
    explicit PsdLayer(InputBuffer& input);

    // Reads the layer's planes from the input, each from the length its channel record stores,
    // and converts them in the document's colour mode and depth.
    void readImageData(InputBuffer& input, const PsdImage& psd);

    bool isVisible() const { return (flags & 2) == 0; }

    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t blendMode = 0;
    uint8_t opacity = 0;
    uint8_t flags = 0;
    std::vector<PsdChannel> channels;
    std::vector<uint32_t> channelLengths;  // stored bytes of each plane, with its compression
    std::map<std::string, std::unique_ptr<PsdLayerData>> additionalData;
    std::optional<Image> layerImage;
    std::vector<std::unique_ptr<PsdEffect>> effects;

  private:
    void readExtraData(InputBuffer extra);
};

}  // namespace codec
