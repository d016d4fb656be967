/*
 * Derives the MCU and block counts of a frame from its size and sampling factors, then gives each
 * component a zeroed coefficient store.
 */
#include "formats/jpeg/jpeg_frame.h"

#include <algorithm>

namespace codec {

namespace {
int ceilDiv(int a, int b) {
    return (a + b - 1) / b;
}
}  // namespace

void JpegFrame::prepare(bool band) {
    maxHSamples = 1;
    maxVSamples = 1;
    for (const auto& c : components) {
        maxHSamples = std::max(maxHSamples, c.hSamples);
        maxVSamples = std::max(maxVSamples, c.vSamples);
    }
    mcusPerLine = ceilDiv(samplesPerLine, 8 * maxHSamples);
    mcusPerColumn = ceilDiv(scanLines, 8 * maxVSamples);
    for (auto& c : components) {
        // These counts cover the image only, those for the MCU include padding: at width 17 with
        // sampling 2 of 2, there are 3 blocks per line but 2 MCUs, hence 4 blocks stored.
        c.blocksPerLine = ceilDiv(ceilDiv(samplesPerLine, 8) * c.hSamples, maxHSamples);
        c.blocksPerColumn = ceilDiv(ceilDiv(scanLines, 8) * c.vSamples, maxVSamples);
        c.blocksPerLineForMcu = c.hSamples * mcusPerLine;
        c.blocksPerColumnForMcu = c.vSamples * mcusPerColumn;
        c.bandBlockRows = band ? c.vSamples : 0;
        const size_t rows = static_cast<size_t>(band ? c.vSamples : c.blocksPerColumnForMcu);
        // A new store, so that every coefficient is a zero of fresh memory.
        decltype(c.coefficients)(static_cast<size_t>(c.blocksPerLineForMcu) * rows * 64)
            .swap(c.coefficients);
    }
}

}  // namespace codec
