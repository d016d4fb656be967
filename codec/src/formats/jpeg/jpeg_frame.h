#pragma once

#include <vector>

#include "formats/jpeg/jpeg_component.h"

namespace codec {

// The one frame of a JPEG file (SOF0, SOF1 or SOF2) with its components in SOF order.
struct JpegFrame {
    bool progressive = false;
    int precision = 8;
    int scanLines = 0;       // height
    int samplesPerLine = 0;  // width
    int maxHSamples = 0;     // 0 until prepared
    int maxVSamples = 0;
    int mcusPerLine = 0;
    int mcusPerColumn = 0;
    std::vector<JpegComponent> components;  // SOF order; identifiers are distinct

    JpegComponent* component(int id) {
        for (auto& c : components) {
            if (c.id == id) return &c;
        }
        return nullptr;
    }

    // Computes the block geometry and allocates zeroed coefficient stores: the whole MCU grid,
    // or with `band` one MCU row per component.
    void prepare(bool band = false);
};

}  // namespace codec
