#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/decode_info.h"
#include "formats/decoder.h"
#include "formats/psd/psd_channel.h"
#include "formats/psd/psd_image_resource.h"
#include "formats/psd/psd_layer.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

enum class PsdColorMode { bitmap, grayscale, indexed, rgb, cmyk, multiChannel, duoTone, lab };

// "PsdColorMode.rgb"
std::string toString(PsdColorMode mode);

// A PSD document. The constructor reads the header and splits the file into its sections
// (views into the caller's bytes); it throws for a header cut short or an unknown colour mode.
// decode() then reads the resources, the layers and the merged image, which is the result.
class PsdImage : public DecodeInfo {
  public:
    static constexpr uint32_t kSignature = 0x38425053;  // "8BPS"

    // The decode allocates only within `limits` (the pixel limit and the byte limits of the
    // planes and of the images they make).
    explicit PsdImage(std::span<const uint8_t> bytes, const DecodeLimits& limits = {});

    // Reads the document once: false when it is not a PSD document or was read before.
    bool decode();
    // The merged image after a decode() that answered true, else nothing.
    std::optional<Image> decodeImage();
    std::optional<Image> renderImage() { return mergedImage; }

    // Planes of one colour mode and depth (8 or 16) to an 8-bit image of one channel per plane.
    static Image createImageFromChannels(PsdColorMode colorMode, int depth, int64_t width,
                                         int64_t height, const std::vector<PsdChannel>& channels);

    uint32_t width = 0;
    uint32_t height = 0;
    // The first word of the file; 0 when the version or the reserved bytes are wrong.
    uint32_t signature = 0;
    uint32_t version = 0;
    uint32_t channels = 0;
    uint32_t depth = 0;
    PsdColorMode colorMode = PsdColorMode::bitmap;
    std::vector<PsdLayer> layers;
    std::vector<PsdChannel> mergeImageChannels;
    std::optional<Image> mergedImage;
    std::map<uint32_t, PsdImageResource> imageResources;
    int64_t fileLength = 0;
    std::optional<InputBuffer> input;
    std::optional<InputBuffer> imageResourceData;
    std::optional<InputBuffer> layerAndMaskData;
    std::optional<InputBuffer> imageData;
    DecodeLimits limits;

  private:
    // Throws before planes of `planeBytes` and images of `imageBytes` in all are made: planes
    // the file's data could not fill, or sizes past the limits.
    void checkPlanes(int64_t planeBytes, int64_t imageBytes) const;
    void readImageResources();
    void readLayerAndMaskData();
    void readLayers(InputBuffer& layerInfo);
    void readMergeImageData();

    // A negative layer count: the plane after the merged image's colour planes is its
    // transparency.
    bool mergedAlpha_ = false;
};

}  // namespace codec
