#include <algorithm>
#include <cstring>

#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg/jpeg_image.h"
#include "formats/jpeg/jpeg_markers.h"
#include "image/icc_profile.h"

// The streamed decode of a baseline file: each MCU row's samples are made and written to the
// image while the scan is read, in bands of component lines, instead of whole component planes
// after it; a second scan or late EXIF or Adobe data starts the decode again in full.

namespace codec {

namespace {

using namespace jpeg_marker;

// Whether the segments after a scan whose entropy data begins at `from` hold another scan, or an
// APP1 or APP14 segment, before the end: either makes a streamed decode start again in full.
// Walks the bytes as the segment reader would after the scan, which stops at or before the first
// marker other than a restart marker; anything unusual on the way answers no.
bool restartFollows(std::span<const uint8_t> bytes, int64_t from) {
    const uint8_t* data = bytes.data();
    const auto size = static_cast<int64_t>(bytes.size());
    int64_t pos = from;
    // Inside entropy data 0xFF is followed by a stuffed 0 or a restart marker.
    for (;;) {
        if (pos >= size) return false;
        const void* ff = std::memchr(data + pos, 0xFF, static_cast<size_t>(size - pos));
        if (!ff) return false;
        pos = static_cast<const uint8_t*>(ff) - data;
        if (size - pos < 2) return false;
        const uint8_t next = data[pos + 1];
        if (next != 0 && (next < 0xD0 || next > 0xD7)) break;
        pos += 2;
    }
    InputBuffer in(bytes, true, pos);
    for (;;) {
        const int marker = JpegData::nextMarker(in);
        if (marker == kEOI || in.offset >= in.end) return false;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == kTEM) continue;
        if (in.end - in.offset < 2) return false;
        const int length = static_cast<int>(in.readUint16());
        if (length < 2 || in.end - in.offset < length - 2) return false;
        if (marker == kSOS || marker == kAPP1 || marker == kAPP14) return true;
        const bool tables = marker == kDHT || marker == kDQT || marker == kDRI;
        if (!tables && !(marker >= 0xE0 && marker <= 0xEF) && marker != kCOM) return false;
        in.skip(length - 2);
    }
}

}  // namespace

namespace {

Image imageFromPlanes(JpegData& data) {
    JpegImageWriter writer(data);
    writer.writeRows(0, data.frame->scanLines);
    return std::move(writer.image);
}

Image decodeFully(std::span<const uint8_t> bytes, const JpegData& first) {
    JpegData data(first.limits);
    data.acValueLookup = first.acValueLookup;
    data.settleEmptyData = first.settleEmptyData;
    data.wideRefill = first.wideRefill;
    data.lookAhead = first.lookAhead;
    data.read(bytes);
    return imageFromPlanes(data);
}

}  // namespace

Image JpegData::decodeImage(std::span<const uint8_t> bytes) {
    bandingAllowed = true;
    try {
        read(bytes);
    } catch (const JpegRestartDecode&) {
        bandWriter.reset();  // the streamed rows are dropped before the second attempt
        return decodeFully(bytes, *this);
    }
    if (!bandWriter) return imageFromPlanes(*this);
    if (lateMetadata) {
        bandWriter.reset();
        return decodeFully(bytes, *this);
    }
    // A profile whose chunks came after streaming began is kept.
    Image image = std::move(bandWriter->image);
    bandWriter.reset();
    if (auto profile = iccProfile()) {
        image.setIccp(IccProfile("ICC_PROFILE", IccProfileCompression::none, std::move(*profile)));
    } else {
        image.setIccp(nullptr);
    }
    return image;
}

bool JpegData::streamsScan(size_t scanComponentCount) const {
    const auto& first = frame->components.front();
    const size_t distinct = frame->components.size();
    const bool stream = bandingAllowed && !frame->progressive && scanComponentCount == distinct &&
                        (distinct != 1 || (first.hSamples == 1 && first.vSamples == 1));
    // A decode that would start again in full goes to full mode now, unless streaming fails at
    // its first row (which it must keep doing first).
    const bool restart =
        stream && lookAhead && rowsWritable() && restartFollows(input.bytes(), input.offset);
    return stream && !restart;
}

bool JpegData::rowsWritable() const {
    for (const auto& component : frame->components) {
        if (!component.quantizationTable()) return false;
    }
    const size_t count = frame->components.size();
    return count == 1 || count == 3 || (count == 4 && adobe);
}

void JpegData::startBands() {
    components.clear();
    bandLines_.clear();
    for (const auto& component : frame->components) {
        ComponentData plane;
        plane.stride = int64_t{component.blocksPerLine} * 8;
        plane.lineCount = component.vSamples * 8;
        bandLines_.emplace_back(static_cast<size_t>(plane.stride * plane.lineCount));
        plane.lines = bandLines_.back().data();
        plane.hShift = jpegReplicationShift(component.hSamples, frame->maxHSamples);
        plane.vShift = jpegReplicationShift(component.vSamples, frame->maxVSamples);
        components.push_back(std::move(plane));
    }
    bandWriter = std::make_unique<JpegImageWriter>(*this);
}

void JpegData::decodeBand(int mcuRow) {
    for (size_t i = 0; i < frame->components.size(); ++i) {
        JpegComponent& component = frame->components[i];
        ComponentData& plane = components[i];
        plane.firstLine = mcuRow * component.vSamples * 8;
        for (int j = 0; j < component.vSamples; ++j) {
            if (mcuRow * component.vSamples + j >= component.blocksPerColumn) break;
            buildBlockRow(component, j, plane.lines + int64_t{j} * 8 * plane.stride, plane.stride);
        }
        std::fill(component.coefficients.begin(), component.coefficients.end(), int16_t{0});
    }
    const int firstRow = mcuRow * frame->maxVSamples * 8;
    const int endRow = std::min(firstRow + frame->maxVSamples * 8, frame->scanLines);
    if (firstRow < endRow) bandWriter->writeRows(firstRow, endRow);
}

}  // namespace codec
