#include "formats/jpeg/jpeg_component.h"

namespace codec {

namespace {

// Stores only a changed value: the store's untouched pages are zero pages, which a fill of
// zeros then leaves without memory of their own.
inline void setDc(int16_t& dc, int16_t value) {
    if (dc != value) dc = value;
}

}  // namespace

void JpegComponent::deferDc(const JpegPendingDc& fill) {
    if (pendingDc && !fill.covers(*pendingDc)) settleDc();
    pendingDc = fill;
}

void JpegComponent::settleDc() {
    if (!pendingDc) return;
    const JpegPendingDc fill = *pendingDc;
    pendingDc.reset();
    int16_t* coef = coefficients.data();
    const int64_t stride = blocksPerLineForMcu;
    if (!fill.interleaved) {
        // A single-component scan walks the blocks that cover the component, row by row.
        for (int64_t i = fill.first; i < fill.last; ++i) {
            const int64_t row = i / blocksPerLine;
            const int64_t col = i % blocksPerLine;
            setDc(coef[(col + row * stride) * 64], fill.value);
        }
        return;
    }
    for (int64_t mcu = fill.first; mcu < fill.last; ++mcu) {
        const int64_t mcuRow = mcu / fill.mcusPerLine;
        const int64_t mcuCol = mcu % fill.mcusPerLine;
        for (int v = 0; v < vSamples; ++v) {
            const int64_t row = mcuRow * vSamples + v;
            if (row >= blocksPerColumnForMcu) continue;
            for (int h = 0; h < hSamples; ++h) {
                const int64_t col = mcuCol * hSamples + h;
                if (col >= blocksPerLineForMcu) continue;
                setDc(coef[(col + row * stride) * 64], fill.value);
            }
        }
    }
}

}  // namespace codec
