#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace codec {

// How an ICC profile's bytes are held.
enum class IccProfileCompression : uint8_t {
    none,     // plain bytes
    deflate,  // a zlib stream, as in PNG's iCCP chunk
};

// "IccProfileCompression.none"
std::string toString(IccProfileCompression c);

// A colour profile: its name ("ICC_PROFILE" from JPEG, WebP and TIFF; the chunk's name from PNG),
// how its bytes are held and the bytes.
class IccProfile {
  public:
    IccProfile(std::string name, IccProfileCompression compression, std::vector<uint8_t> data)
        : name_(std::move(name)), compression_(compression), data_(std::move(data)) {}

    static IccProfile from(const IccProfile& other) { return other; }
    IccProfile clone() const { return *this; }

    const std::string& name() const { return name_; }
    IccProfileCompression compression() const { return compression_; }
    const std::vector<uint8_t>& data() const { return data_; }

    // The plain profile bytes. A deflated profile is inflated once (at most maxLength bytes,
    // the limits' maxIccProfileBytes) and then held plain. A stream that does not end within
    // that limit gives no profile (nullptr) and leaves the profile as it was, so that no
    // truncated profile is ever written; damaged zlib data throws ImageException, also leaving
    // it as it was.
    const std::vector<uint8_t>* decompressed(size_t maxLength);

  private:
    std::string name_;
    IccProfileCompression compression_;
    std::vector<uint8_t> data_;
};

// Whether a decoder whose pixels are RGB or grey may give them this profile: its header's
// colour space (bytes 16 to 19) is "RGB " or "GRAY". A CMYK profile (or a Lab, XYZ or
// multi-colour one) beside RGB pixels is one that colour-managed readers reject or misapply.
// Bytes too few to hold the colour space are no profile to judge and pass.
bool iccProfileSuitsRgbOrGrey(std::span<const uint8_t> profile);

}  // namespace codec
