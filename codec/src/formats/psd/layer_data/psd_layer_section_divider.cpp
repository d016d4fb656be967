/*
 * Checks a divider block's signature and keeps none of its fields.
 */
#include "formats/psd/layer_data/psd_layer_section_divider.h"

#include "util/image_exception.h"

namespace codec {

PsdLayerSectionDivider::PsdLayerSectionDivider(InputBuffer data) {
    // Taken before any read, since length() counts the bytes left: 12 would show as 8 after the
    // type.
    const int64_t length = data.length();
    data.readUint32();  // type
    if (length >= 12) {
        if (data.readString(4) != "8BIM") {
            throw ImageException("Invalid key in layer additional data");
        }
        data.readString(4);  // blend mode key
    }
    if (length >= 16) data.readUint32();  // sub-type
}

}  // namespace codec
