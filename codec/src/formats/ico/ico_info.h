#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/decode_info.h"
#include "util/input_buffer.h"

namespace codec {

enum class IcoType { invalid, ico, cur };

// "IcoType." and the member's name.
std::string toString(IcoType type);

// Where one icon entry's data lies in the file.
struct IcoInfoImage {
    uint32_t size = 0;
    uint32_t offset = 0;
};

// The icon directory.
class IcoInfo : public DecodeInfo {
  public:
    int numImages = 0;
    std::vector<IcoInfoImage> images;

    // The directory at the input's position; nothing for a reserved field other than 0, a type
    // other than 1 or no entries. Throws when the directory runs past the data.
    static std::optional<IcoInfo> read(InputBuffer& input);
};

}  // namespace codec
