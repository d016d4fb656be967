#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "color/format.h"

namespace codec {

// The colour table of an indexed image: numColors entries of numChannels channels (0 red,
// 1 green, 2 blue, 3 alpha) in one channel format of 8 bits or more, stored entry after entry
// in one contiguous zero-filled buffer (channel c of entry i is element i * numChannels + c).
// Values are stored by the format's rule (integers: low bits of the integer part; float16: the
// rounded half pattern; float32: rounded to single).
//
// Reading never fails for an entry at or beyond the table: it reads 0, and alpha reads the
// format's maximum, as does the alpha of a palette without an alpha channel. A negative entry
// throws std::out_of_range; writes to an entry beyond the table throw std::out_of_range; a
// channel the palette lacks reads 0 and ignores writes.
// PaletteUint8, PaletteUint16, ... are thin typed constructors of this class.
class Palette {
  public:
    // Throws std::invalid_argument for uint1, uint2 and uint4 (no palettes of those).
    Palette(Format format, int numColors, int numChannels);
    virtual ~Palette() = default;
    Palette(const Palette&) = default;
    Palette& operator=(const Palette&) = default;
    Palette(Palette&&) noexcept = default;
    Palette& operator=(Palette&&) noexcept = default;

    // A copy of the table (same format, entries and channels).
    std::shared_ptr<Palette> clone() const { return std::make_shared<Palette>(*this); }

    Format format() const { return format_; }
    int numColors() const { return numColors_; }
    int numChannels() const { return numChannels_; }
    double maxChannelValue() const { return static_cast<double>(formatMaxValue(format_)); }

    double get(int64_t index, int channel) const;
    void set(int64_t index, int channel, double value);

    double getRed(int64_t index) const { return get(index, 0); }
    double getGreen(int64_t index) const { return get(index, 1); }
    double getBlue(int64_t index) const { return get(index, 2); }
    double getAlpha(int64_t index) const;

    void setRed(int64_t index, double v) { set(index, 0, v); }
    void setGreen(int64_t index, double v) { set(index, 1, v); }
    void setBlue(int64_t index, double v) { set(index, 2, v); }
    void setAlpha(int64_t index, double v) { set(index, 3, v); }
    void setRgb(int64_t index, double r, double g, double b);
    void setRgba(int64_t index, double r, double g, double b, double a);

    // The table's bytes (elements in the machine's byte order), for loaders and fast paths.
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    size_t lengthInBytes() const { return bytes_.size(); }
    std::span<uint8_t> toUint8List() { return bytes_; }
    std::span<const uint8_t> toUint8List() const { return bytes_; }

    bool operator==(const Palette& other) const {
        return format_ == other.format_ && numColors_ == other.numColors_ &&
               numChannels_ == other.numChannels_ && bytes_ == other.bytes_;
    }

  private:
    Format format_;
    int numColors_;
    int numChannels_;
    std::vector<uint8_t> bytes_;
};

template <Format F>
class PaletteOf : public Palette {
  public:
    PaletteOf(int numColors, int numChannels) : Palette(F, numColors, numChannels) {}
    // A copy of another palette (of the same format).
    static PaletteOf from(const Palette& other) {
        if (other.format() != F) throw std::invalid_argument("palette of another format");
        return PaletteOf(other);
    }

  private:
    explicit PaletteOf(const Palette& other) : Palette(other) {}
};
using PaletteUint8 = PaletteOf<Format::uint8>;
using PaletteUint16 = PaletteOf<Format::uint16>;
using PaletteUint32 = PaletteOf<Format::uint32>;
using PaletteInt8 = PaletteOf<Format::int8>;
using PaletteInt16 = PaletteOf<Format::int16>;
using PaletteInt32 = PaletteOf<Format::int32>;
using PaletteFloat16 = PaletteOf<Format::float16>;
using PaletteFloat32 = PaletteOf<Format::float32>;
using PaletteFloat64 = PaletteOf<Format::float64>;

}  // namespace codec
