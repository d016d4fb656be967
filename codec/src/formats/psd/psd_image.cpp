/*
 * Decodes a Photoshop document in two steps: the constructor reads the header and cuts the file
 * into resource, layer and merged-image sections, then decode() works through them in that order.
 * The layer section has to come before the merged image, because the sign of its layer count tells
 * whether the merged planes include transparency. createImageFromChannels turns the planes into
 * 8-bit pixels. Total sizes are checked against the limits before planes are read, and a finished
 * decode drops its sections, so it succeeds only once per object.
 */
#include "formats/psd/psd_image.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "formats/max_pixels.h"
#include "util/color_util.h"
#include "util/image_exception.h"
#include "util/saturating_math.h"

namespace codec {

namespace {

// The values 5, 6 and those above 9 throw, so such a header fails in the constructor and not in
// decode().
PsdColorMode colorModeOf(uint32_t value) {
    switch (value) {
        case 0:
            return PsdColorMode::bitmap;
        case 1:
            return PsdColorMode::grayscale;
        case 2:
            return PsdColorMode::indexed;
        case 3:
            return PsdColorMode::rgb;
        case 4:
            return PsdColorMode::cmyk;
        case 7:
            return PsdColorMode::multiChannel;
        case 8:
            return PsdColorMode::duoTone;
        case 9:
            return PsdColorMode::lab;
        default:
            throw std::out_of_range("Unknown PSD colour mode " + std::to_string(value));
    }
}

int bytesPerSample(uint32_t depth) {
    return depth == 16 ? 2 : 1;
}

// The number of colour planes of a converted mode.
int colorPlanes(PsdColorMode mode) {
    switch (mode) {
        case PsdColorMode::grayscale:
            return 1;
        case PsdColorMode::cmyk:
            return 4;
        default:
            return 3;
    }
}

uint8_t clampByte(double v) {
    // Written as a negated test so that NaN gives 0 too. Fractions are cut off below: 127.5
    // becomes 127.
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<uint8_t>(v);
}

// The samples of plane `id`, which must hold at least `bytes`; none for a plane without data (its
// samples read as 0).
const uint8_t* planeSamples(const std::map<int, const PsdChannel*>& byId, int id, int64_t bytes) {
    const auto it = byId.find(id);
    if (it == byId.end()) throw std::out_of_range("PSD plane " + std::to_string(id) + " missing");
    if (!it->second->hasData()) return nullptr;
    const auto data = it->second->data();
    if (static_cast<int64_t>(data.size()) < bytes) {
        throw std::out_of_range("PSD plane " + std::to_string(id) + " too short");
    }
    return data.data();
}

// The high byte of sample q of a plane of `bps` bytes per sample; 0 for a plane without data.
int sampleAt(const uint8_t* plane, int64_t q, int bps) {
    // Samples of 2 bytes are big-endian, so the first byte is the high one: sample 3 is read at
    // offset 6.
    return plane ? plane[q * bps] : 0;
}

// Pixel q of the colour planes as red, green and blue (not yet clamped).
std::array<int, 3> pixelRgb(PsdColorMode mode, const std::array<const uint8_t*, 4>& color,
                            int64_t q, int bps) {
    auto sample = [&](int c) { return sampleAt(color[c], q, bps); };
    switch (mode) {
        case PsdColorMode::grayscale:
            return {sample(0), sample(0), sample(0)};
        case PsdColorMode::rgb:
            return {sample(0), sample(1), sample(2)};
        case PsdColorMode::cmyk:
            // The planes hold inverted ink: a stored 255 becomes 0 for cmykToRgb, a stored 0
            // becomes 255.
            return cmykToRgb(255 - sample(0), 255 - sample(1), 255 - sample(2), 255 - sample(3));
        default:
            // Only Lab gets here, as createImageFromChannels refuses the other modes. Lightness is
            // scaled to 0..99 (128 gives 50, 255 gives 99), and the two colour axes move from
            // 0..255 to -128..127.
            return labToRgb((sample(0) * 100) >> 8, sample(1) - 128, sample(2) - 128);
    }
}

// Stores a pixel into its n channels: grey, grey and alpha, RGB or RGBA. With `unmatte`, RGBA
// colours stored over white (merged RGB images) have the matte taken out.
void storePixel(uint8_t* out, int n, const std::array<int, 3>& rgb, int a, bool unmatte) {
    out[0] = clampByte(rgb[0]);
    if (n == 2) {
        out[1] = clampByte(a);
        return;
    }
    if (n >= 3) {
        out[1] = clampByte(rgb[1]);
        out[2] = clampByte(rgb[2]);
    }
    if (n >= 4) {
        out[3] = clampByte(a);
        // Alpha 0 is left alone, as the formula divides by it.
        if (unmatte && a != 0) {
            // Inverts blending over white: with a = 128, a stored 191 gives (191 + 128 - 255) *
            // 255 / 128 = 127.5, so 127. A stored value below 255 - a turns negative and is
            // clamped to 0.
            for (int c = 0; c < 3; ++c) out[c] = clampByte((out[c] + a - 255) * 255.0 / a);
        }
    }
}

}  // namespace

std::string toString(PsdColorMode mode) {
    // Indexed by the enumerator's value, so the order here has to follow PsdColorMode.
    static constexpr std::array<const char*, 8> names = {
        "bitmap", "grayscale", "indexed", "rgb", "cmyk", "multiChannel", "duoTone", "lab"};
    return std::string("PsdColorMode.") + names[static_cast<size_t>(mode)];
}

PsdImage::PsdImage(std::span<const uint8_t> bytes, const DecodeLimits& limits)
    : fileLength(static_cast<int64_t>(bytes.size())), limits(limits) {
    InputBuffer& in = input.emplace(bytes, true);
    signature = in.readUint32();
    version = in.readUint16();
    if (version != 1) {
        // A zero signature marks the file as refused; decode() tests for it and returns false
        // instead of throwing.
        signature = 0;
        return;
    }
    for (int i = 0; i < 6; ++i) {
        if (in.readByte() != 0) {
            signature = 0;
            return;
        }
    }
    channels = in.readUint16();
    height = in.readUint32();
    width = in.readUint32();
    depth = in.readUint16();
    colorMode = colorModeOf(in.readUint16());
    // The section views stay unset from here on, which is why decode() tests the signature before
    // it uses them.
    if (signature != kSignature) return;
    in.skip(in.readUint32());  // colour mode data
    // Views that run past the end of the file are cut there.
    const uint32_t resources = in.readUint32();
    imageResourceData = in.readBytes(resources);
    const uint32_t layers = in.readUint32();
    layerAndMaskData = in.readBytes(layers);
    // The merged image has no length field of its own; it takes all that is left.
    imageData = in.readBytes(in.length());
}

bool PsdImage::decode() {
    if (signature != kSignature || !input) return false;
    checkPixels(width, height, limits.maxPixels);
    if (channels < 1 || channels > 56) {
        throw ImageException("Invalid number of PSD channels: " + std::to_string(channels));
    }
    // The merged planes alone must fit the data before anything is allocated for them.
    const int64_t samples = static_cast<int64_t>(width) * height * channels;
    // Planes count at their stored width, images at one byte per sample: 100 x 50 with 3 channels
    // at depth 16 is 30000 plane bytes and 15000 image bytes.
    checkPlanes(samples * bytesPerSample(depth), samples);
    readImageResources();
    try {
        readLayerAndMaskData();
    } catch (const std::exception&) {
        // Layers are not part of the result: a file whose merged image reads decodes without
        // them.
        layers.clear();
    }
    // Outside the try, so an error in the merged image reaches the caller. It needs mergedAlpha_,
    // which readLayers sets.
    readMergeImageData();
    // Without the input a second decode() returns false. Raw planes in mergeImageChannels remain
    // views of the file's bytes, so those bytes must outlive their use.
    input.reset();
    imageResourceData.reset();
    layerAndMaskData.reset();
    imageData.reset();
    return true;
}

void PsdImage::checkPlanes(int64_t planeBytes, int64_t imageBytes) const {
    const int64_t perFileByte = limits.maxPlaneBytesPerFileByte;
    // The allowance grows with the file but never falls below maxPlaneBytesOfAnyFile, so small
    // files of flat colour can pass. A ratio below 1 turns this test off; the product saturates
    // instead of overflowing.
    if (perFileByte >= 1 && planeBytes > std::max(saturatedProduct(perFileByte, fileLength),
                                                  limits.maxPlaneBytesOfAnyFile)) {
        throw ImageException("PSD data is too small for its size");
    }
    checkBytes(planeBytes, limits.maxBufferBytes, "PSD planes");
    // Images are made with one byte per sample.
    checkBytes(imageBytes, limits.maxImageBytes, "PSD images");
}

std::optional<Image> PsdImage::decodeImage() {
    if (!decode()) return std::nullopt;
    return renderImage();
}

void PsdImage::readImageResources() {
    InputBuffer& in = *imageResourceData;
    in.rewind();
    while (in.offset < in.end) {
        const std::string blockSignature = in.readString(4);
        const uint32_t id = in.readUint16();
        const uint32_t nameLength = in.readByte();
        in.skip(nameLength);
        // The length byte and the name together take an even number of bytes: an empty name has
        // one pad byte, a name of 3 has none.
        if (nameLength % 2 == 0) in.skip(1);
        const uint32_t size = in.readUint32();
        in.skip(size);
        if (size % 2 == 1) in.skip(1);
        // Only the id is recorded, with an empty resource; a repeated id replaces the earlier
        // entry.
        if (blockSignature == "8BIM") imageResources[id] = PsdImageResource();
    }
}

void PsdImage::readLayerAndMaskData() {
    InputBuffer& in = *layerAndMaskData;
    in.rewind();
    layers.clear();
    int64_t length = in.readUint32();
    // Rounded up to even, 5 to 6. The 64-bit type keeps the largest 32-bit length from wrapping to
    // 0.
    length += length & 1;
    // A view of its own, so the mask block is found after the declared length wherever readLayers
    // stops.
    InputBuffer layerInfo = in.readBytes(length);
    if (length > 0) readLayers(layerInfo);
    const uint32_t maskLength = in.readUint32();
    InputBuffer mask = in.readBytes(maskLength);
    if (maskLength > 0) {
        mask.readUint16();                              // overlay colour space
        for (int i = 0; i < 4; ++i) mask.readUint16();  // colour components
        mask.readUint16();                              // opacity
        mask.readByte();                                // kind
    }
}

void PsdImage::readLayers(InputBuffer& layerInfo) {
    const int count = layerInfo.readInt16();
    // The sign is a flag and the magnitude is the count: -3 means three layers and a merged image
    // whose first plane after the colours is transparency.
    mergedAlpha_ = count < 0;
    for (int i = 0; i < std::abs(count); ++i) layers.emplace_back(layerInfo);
    PixelBudget budget(limits.maxPixels, "Animation frames");
    const int64_t bps = bytesPerSample(depth);
    // The merged image's planes and image stay beside the layers'.
    int64_t samples = static_cast<int64_t>(width) * height * channels;
    // Starts from the merged image's share, so that layers and merged planes have to fit the
    // limits together.
    int64_t total = samples * bps;
    for (const PsdLayer& layer : layers) {
        checkPixels(layer.width, layer.height, limits.maxPixels, true);
        budget.add(layer.width, layer.height);
        const int64_t layerSamples =
            layer.width * layer.height * static_cast<int64_t>(layer.channels.size());
        samples += layerSamples;
        total += layerSamples * bps;
    }
    checkPlanes(total, samples);
    // Runs only after all layers are constructed and their total has passed the checks. The layers
    // share one cursor, so their order here is the order of their data in the file.
    for (PsdLayer& layer : layers) layer.readImageData(layerInfo, *this);
}

void PsdImage::readMergeImageData() {
    InputBuffer& in = *imageData;
    in.rewind();
    const int compression = static_cast<int>(in.readUint16());
    std::vector<uint16_t> table;
    if (compression == 1) {
        // One row length per row of each plane, plane after plane: with height 10, plane 2 uses
        // entries 20 to 29.
        const int64_t count = static_cast<int64_t>(height) * channels;
        in.check(in.offset, 2 * count);  // before the table is allocated
        table.resize(static_cast<size_t>(count));
        for (auto& n : table) n = static_cast<uint16_t>(in.readUint16());
    }
    // For RGB this is plane 3, for grey plane 1. It is given id -1 below, the id under which
    // createImageFromChannels looks for transparency; -1 here matches no plane.
    const int alphaPlane = mergedAlpha_ ? colorPlanes(colorMode) : -1;
    mergeImageChannels.clear();
    for (int i = 0; i < static_cast<int>(channels); ++i) {
        mergeImageChannels.push_back(PsdChannel::read(in, i == alphaPlane ? -1 : i, width, height,
                                                      static_cast<int>(depth), compression, table,
                                                      i));
    }
    mergedImage = createImageFromChannels(colorMode, static_cast<int>(depth), width, height,
                                          mergeImageChannels);
}

Image PsdImage::createImageFromChannels(PsdColorMode colorMode, int depth, int64_t width,
                                        int64_t height, const std::vector<PsdChannel>& planes) {
    std::map<int, const PsdChannel*> byId;
    // If two planes share an id, the later one is used.
    for (const PsdChannel& plane : planes) byId[plane.id] = &plane;
    if (depth != 8 && depth != 16) {
        throw ImageException("PSD: unsupported bit depth: " + std::to_string(depth));
    }
    const int bps = depth == 16 ? 2 : 1;
    // The output has as many channels as there are planes, so four-plane CMYK without transparency
    // gives RGBA with alpha 255, not a black channel.
    const int n = static_cast<int>(planes.size());
    Image image(static_cast<int>(width), static_cast<int>(height), {.numChannels = n});
    const int64_t count = width * height;
    if (count == 0) return image;
    const bool converted = colorMode == PsdColorMode::grayscale || colorMode == PsdColorMode::rgb ||
                           colorMode == PsdColorMode::cmyk || colorMode == PsdColorMode::lab;
    if (!converted) throw ImageException("Unhandled color mode: " + toString(colorMode));
    const int colors = colorPlanes(colorMode);
    std::array<const uint8_t*, 4> color{};
    // Throws when a colour plane is missing or short, so the pixel loop can index without checks.
    // A plane without data stays null and reads as 0.
    for (int c = 0; c < colors; ++c) color[c] = planeSamples(byId, c, count * bps);
    // Transparency is the plane -1, when there is room for it beside the colour planes.
    const bool opaque = !(n > colors && byId.count(-1));
    const uint8_t* alpha = opaque ? nullptr : planeSamples(byId, -1, count * bps);
    const bool unmatte = colorMode == PsdColorMode::rgb;
    uint8_t* out = image.toUint8List().data();
    // The output pointer moves n bytes per pixel while q counts pixels, the same index in every
    // plane.
    for (int64_t q = 0; q < count; ++q, out += n) {
        const int a = opaque ? 255 : sampleAt(alpha, q, bps);
        storePixel(out, n, pixelRgb(colorMode, color, q, bps), a, unmatte);
    }
    return image;
}

}  // namespace codec
