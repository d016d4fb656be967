#pragma once

#include <deque>
#include <string>

#include "formats/decoder.h"
#include "util/input_buffer.h"

namespace codec {

class PnmDecoder : public Decoder {
  public:
    explicit PnmDecoder(int64_t maxPixels = defaultMaxPixels) : Decoder(maxPixels) {}

    // The pixel decoder for this format is not built yet: a recognised file gives no image.
    std::optional<Image> decode(std::span<const uint8_t> bytes,
                                std::optional<int> frame = std::nullopt) override;

    std::optional<InputBuffer> input;
    std::deque<std::string> tokens;  // split off a line and not yet consumed

  protected:
    // The first header token is P1, P2, P3, P5 or P6.
    bool isValidContent(std::span<const uint8_t> bytes) override;

  private:
    // The next header token: from the queue, else from the next line (comment lines beginning
    // with "#" skipped, the line split at spaces, a piece beginning with "#" ending it); the
    // empty text for a blank line or the end of the data.
    std::string getNextToken();
};

}  // namespace codec
