#include "formats/decode_limits.h"

#include <string>

#include "util/image_exception.h"

namespace codec {

void checkBytes(int64_t bytes, int64_t maxBytes, std::string_view what) {
    if (maxBytes < 1 || (bytes >= 0 && bytes <= maxBytes)) return;
    throw ImageException(std::string(what) + " of " +
                         (bytes < 0 ? std::string("too many") : std::to_string(bytes)) +
                         " bytes exceed the maximum of " + std::to_string(maxBytes) + " bytes");
}

}  // namespace codec
