#include "logic/models/compression_settings.h"

namespace pelmora {

std::string toString(CompressionMode mode) {
    return mode == CompressionMode::quality ? "CompressionMode.quality"
                                            : "CompressionMode.targetSize";
}

std::string toString(SizeUnit unit) {
    return unit == SizeUnit::kb ? "SizeUnit.kb" : "SizeUnit.mb";
}

int64_t unitBytes(SizeUnit unit) {
    return unit == SizeUnit::kb ? 1024 : 1048576;
}

}  // namespace pelmora
