/*
 * Keeps a colour table as raw bytes and converts a channel to or from double on access. Reads and
 * writes find it at element entry * channels + channel, after checks that are lenient for reads
 * past the table and strict for writes. The format is resolved through dispatchFormat on each
 * access.
 */
#include "image/palette.h"

#include <stdexcept>

#include "color/channel_store.h"

namespace codec {

Palette::Palette(Format format, int numColors, int numChannels)
    : format_(format), numColors_(numColors), numChannels_(numChannels) {
    if (isSubByteFormat(format)) {
        throw std::invalid_argument("palettes hold channels of 8 bits or more");
    }
    if (numColors < 0 || numChannels < 0) {
        throw std::invalid_argument("negative palette size");
    }
    // Each factor is widened first so that the product is not formed in int: 256 colours of 4
    // uint16 channels take 2048 bytes.
    bytes_.assign(static_cast<size_t>(numColors) * static_cast<size_t>(numChannels) *
                      static_cast<size_t>(formatElementBytes(format)),
                  0);
}

double Palette::get(int64_t index, int channel) const {
    if (index < 0) throw std::out_of_range("negative palette index");
    if (channel < 0) throw std::out_of_range("negative palette channel");
    if (channel >= numChannels_ || index >= numColors_) return 0;
    const size_t p = static_cast<size_t>(index) * numChannels_ + channel;
    return dispatchFormat(format_, [&](auto tag) -> double {
        constexpr Format F = decltype(tag)::value;
        return elementValue<F>(loadElement<FormatElement<F>>(bytes_.data(), p));
    });
}

double Palette::getAlpha(int64_t index) const {
    // get would give 0 for these cases, which as alpha means transparent, so they take the maximum
    // instead. The negative test is repeated because this path never reaches get.
    if (numChannels_ < 4 || index >= numColors_) {
        if (index < 0) throw std::out_of_range("negative palette index");
        return maxChannelValue();
    }
    return get(index, 3);
}

void Palette::set(int64_t index, int channel, double value) {
    if (channel < 0) throw std::out_of_range("negative palette channel");
    // Comes before the entry check, so a write to a missing channel is ignored whatever the entry.
    // setRgba relies on this for palettes of 3 channels.
    if (channel >= numChannels_) return;
    if (index < 0 || index >= numColors_)
        throw std::out_of_range("palette index outside the table");
    const size_t p = static_cast<size_t>(index) * numChannels_ + channel;
    dispatchFormat(format_, [&](auto tag) {
        constexpr Format F = decltype(tag)::value;
        if constexpr (!isSubByteFormat(F)) {
            storeElement(bytes_.data(), p, wrapElement<F>(value));
        }
    });
}

void Palette::setRgb(int64_t index, double r, double g, double b) {
    set(index, 0, r);
    set(index, 1, g);
    set(index, 2, b);
}

void Palette::setRgba(int64_t index, double r, double g, double b, double a) {
    set(index, 0, r);
    set(index, 1, g);
    set(index, 2, b);
    set(index, 3, a);
}

}  // namespace codec
