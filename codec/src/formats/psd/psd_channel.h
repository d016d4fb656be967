#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "util/input_buffer.h"

namespace codec {

// One plane of a PSD document: width × height samples row by row, 1 byte each at depth 8 and 2
// (big-endian) at depth 16. Ids 0 to 3 are the colour planes in the order of the colour mode,
// -1 is transparency; other ids (user masks) are carried and not read.
class PsdChannel {
  public:
    explicit PsdChannel(int id = 0) : id(id) {}
    PsdChannel(const PsdChannel& other);
    PsdChannel& operator=(const PsdChannel& other);
    PsdChannel(PsdChannel&&) noexcept = default;
    PsdChannel& operator=(PsdChannel&&) noexcept = default;

    // A plane with that id, read at once.
    static PsdChannel read(InputBuffer& input, int id, int64_t width, int64_t height, int depth,
                           int compression, std::span<const uint16_t> lineLengths, int planeNumber);

    // Reads one plane at the input's position and moves past what it used: with fewer than 2
    // bytes left the plane has no data. The compression and, for run-length planes, the row
    // byte counts are read from the input unless given (the merged image gives them).
    void readPlane(InputBuffer& input, int64_t width, int64_t height, int depth,
                   std::optional<int> compression = std::nullopt,
                   std::optional<std::span<const uint16_t>> lineLengths = std::nullopt,
                   int planeNumber = 0);

    bool hasData() const { return hasData_; }
    // The plane's bytes: a view into the file for raw planes, owned for decoded ones.
    std::span<const uint8_t> data() const { return owned_.empty() ? view_ : owned_; }

    int id;

  private:
    bool hasData_ = false;
    std::span<const uint8_t> view_;
    std::vector<uint8_t> owned_;
};

}  // namespace codec
