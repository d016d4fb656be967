#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exif/exif_limits.h"
#include "exif/exif_tag.h"
#include "exif/ifd_container.h"
#include "exif/ifd_directory.h"
#include "exif/ifd_values.h"

namespace codec {

class InputBuffer;
class OutputBuffer;

// The EXIF metadata of one image: top-level directories "ifd0", "ifd1", ... (each with its
// "exif", "gps" and "interop" sub-directories) and the embedded JPEG thumbnail. A value
// type: copying copies everything deeply (as ExifData::from does).
class ExifData : public IfdContainer {
  public:
    static constexpr int kExifPointerTag = 34665;
    static constexpr int kGpsPointerTag = 34853;
    static constexpr int kInteropPointerTag = 40965;
    static constexpr int kThumbnailOffsetTag = 513;
    static constexpr int kThumbnailLengthTag = 514;

    ExifData() = default;

    static ExifData from(const ExifData& other) { return ExifData(other); }
    ExifData clone() const { return ExifData(*this); }
    // An empty ExifData, then read(input, limits).
    static ExifData fromInputBuffer(InputBuffer& input, const ExifLimits& limits = {});

    // Adds what the EXIF block (TIFF structure) at the input's position holds; the input's end
    // is the block's end. Bad data is skipped, never reported. On return the input has its
    // former byte order and its position wherever the last read ended. Directories and value
    // bytes past `limits` are not read.
    void read(InputBuffer& input, const ExifLimits& limits = {});
    // Appends this data as a big-endian EXIF block (offsets count from the block's first
    // byte); the output's byte order is restored. This ExifData is left unchanged: the
    // pointer, thumbnail and "ifd0" fixes the block needs are made on the way out.
    void write(OutputBuffer& output) const;

    // Directory names, then a tab, tag name, ": " and value per entry, one level of
    // sub-directories deep.
    std::string toString() const;

    std::optional<std::vector<uint8_t>> thumbnail;
};

}  // namespace codec
