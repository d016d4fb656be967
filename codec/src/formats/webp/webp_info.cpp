/*
 * Gives each payload kind a printable name; a value outside the enumeration reads as undefined
 * instead of running off the end.
 */
#include "formats/webp/webp_info.h"

namespace codec {

std::string toString(WebPFormat format) {
    switch (format) {
        case WebPFormat::lossy:
            return "WebPFormat.lossy";
        case WebPFormat::lossless:
            return "WebPFormat.lossless";
        case WebPFormat::animated:
            return "WebPFormat.animated";
        case WebPFormat::undefined:
            break;
    }
    return "WebPFormat.undefined";
}

}  // namespace codec
