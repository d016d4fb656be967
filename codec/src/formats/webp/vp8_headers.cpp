// The frame tag and the headers of the first partition: segments, loop filter, token partitions,
// quantisers and coefficient probabilities.
#include <algorithm>

#include "formats/webp/vp8.h"
#include "formats/webp/vp8_tables.h"

namespace codec {

// Success consumes 10 bytes (3 of tag, 3 of start code, 4 of size) and leaves input_ at the first
// partition, where getHeaders goes on.
bool VP8::decodeHeader() {
    // From the lowest bit: 1 bit of frame type, 3 of version, 1 of show, 19 of partition length. A
    // tag of 0x190 is a shown key frame of version 0 with a first partition of 12 bytes.
    const uint32_t tag = input_.readUint24();
    const bool keyFrame = (tag & 1) == 0;
    const uint32_t version = (tag >> 1) & 7;
    const bool show = ((tag >> 4) & 1) != 0;
    if (!keyFrame || version > 3 || !show) return false;
    frameHeader_.partitionLength = tag >> 5;
    if (input_.readByte() != 0x9d || input_.readByte() != 0x01 || input_.readByte() != 0x2a) {
        return false;
    }
    // The top two bits of each are the scale, which is not applied.
    info_.width = input_.readUint16() & 0x3fff;
    info_.height = input_.readUint16() & 0x3fff;
    return true;
}

// The fields after the size come from br_ in stream order. A decoded bit changes the state that
// the next one starts from, so even a discarded value must be read and no step can be moved.
bool VP8::getHeaders() {
    if (!decodeHeader()) return false;
    // Must precede parseSegmentHeader, which writes segmentProbs only when the map is updated.
    proba_ = VP8Proba();
    quantMatrices_ = {};
    width_ = static_cast<int>(info_.width);
    height_ = static_cast<int>(info_.height);
    cropLeft_ = 0;
    cropTop_ = 0;
    cropRight_ = width_;
    cropBottom_ = height_;
    // Rounded up to whole macroblocks: a width of 16 gives 1, a width of 17 gives 2.
    mbWidth_ = (width_ + 15) >> 4;
    mbHeight_ = (height_ + 15) >> 4;
    segment_ = 0;

    // The first partition may run past the chunk (its end is capped by the bytes only); the
    // token partitions then find nothing left and the frame is rejected.
    const int64_t start = input_.offset;
    const int64_t end =
        std::min(start + int64_t{frameHeader_.partitionLength}, input_.listLength());
    br_ = VP8BitReader(input_.bytes().subspan(start, end - start));
    input_.skip(frameHeader_.partitionLength);

    br_.get();  // colour space
    br_.get();  // clamping type: reconstruction always clamps
    parseSegmentHeader();
    parseFilterHeader();
    if (!parsePartitions()) return false;
    parseQuant();
    br_.get();  // refresh entropy probabilities
    parseProba();
    return true;
}

void VP8::parseSegmentHeader() {
    VP8SegmentHeader& h = segmentHeader_;
    h.enabled = br_.get() != 0;
    if (!h.enabled) {
        h.updateMap = false;
        return;
    }
    h.updateMap = br_.get() != 0;
    if (br_.get()) {
        h.absoluteValues = br_.get() != 0;
        for (int8_t& q : h.quantizerLevels) {
            // A level whose presence bit is 0 becomes 0, whereas a delta in parseFilterHeader
            // keeps its value. Seven bits and a sign stay within -127 to 127, so the cast loses
            // nothing.
            q = static_cast<int8_t>(br_.get() ? br_.getSignedValue(7) : 0);
        }
        for (int8_t& f : h.filterLevels) {
            f = static_cast<int8_t>(br_.get() ? br_.getSignedValue(6) : 0);
        }
    }
    if (h.updateMap) {
        for (uint8_t& p : proba_.segmentProbs) {
            p = static_cast<uint8_t>(br_.getValue(1) ? br_.getValue(8) : 255);
        }
    }
}

void VP8::parseFilterHeader() {
    VP8FilterHeader& h = filterHeader_;
    h.simple = br_.get() != 0;
    h.filterLevel = static_cast<int>(br_.getValue(6));
    h.sharpness = static_cast<int>(br_.getValue(3));
    h.useLfDelta = br_.get() != 0;
    if (h.useLfDelta && br_.get()) {
        for (int32_t& d : h.refLfDeltas) {
            if (br_.getValue(1)) d = br_.getSignedValue(6);
        }
        for (int32_t& d : h.modeLfDeltas) {
            if (br_.getValue(1)) d = br_.getSignedValue(6);
        }
    }
    // The numbers follow the order of kFilterExtraRows: none, simple, normal.
    filterType_ = h.filterLevel == 0 ? 0 : h.simple ? 1 : 2;
}

bool VP8::parsePartitions() {
    // Offsets count from the byte after the first partition, in 64 bits: that position may lie
    // past the end, which leaves a negative size.
    const int64_t base = input_.offset;
    const int64_t size = input_.end - base;
    numPartitions_ = 1 << br_.getValue(2);
    const int last = numPartitions_ - 1;
    // The table holds a 3-byte size for each partition but the last, which takes what remains.
    // Four partitions need 9 bytes of table.
    if (size < 3 * int64_t{last}) return false;
    const std::span<const uint8_t> bytes = input_.bytes();
    int64_t partStart = 3 * int64_t{last};
    for (int p = 0; p < last; ++p) {
        const uint8_t* sz = bytes.data() + base + 3 * p;
        const int64_t psize = sz[0] | (sz[1] << 8) | (sz[2] << 16);
        // A stated size that overruns is cut to the data, which leaves nothing for the last
        // partition. With size 100, two partitions and psize 200, partStart goes from 3 to 100 and
        // the test after the loop rejects the frame.
        const int64_t partEnd = std::min(partStart + psize, size);
        partitions_[p] = VP8BitReader(bytes.subspan(base + partStart, partEnd - partStart));
        partStart = partEnd;
    }
    if (partStart >= size) return false;
    partitions_[last] = VP8BitReader(bytes.subspan(base + partStart, size - partStart));
    return true;
}

void VP8::parseQuant() {
    const int q0 = static_cast<int>(br_.getValue(7));
    auto delta = [this] { return br_.get() ? br_.getSignedValue(4) : 0; };
    const int dqY1Dc = delta();
    const int dqY2Dc = delta();
    const int dqY2Ac = delta();
    const int dqUvDc = delta();
    const int dqUvAc = delta();
    auto clip = [](int v, int m) { return std::clamp(v, 0, m); };
    for (int s = 0; s < 4; ++s) {
        int q;
        if (segmentHeader_.enabled) {
            // A segment level replaces q0 or is added to it: with q0 = 40, a relative level of -10
            // gives 30.
            q = segmentHeader_.quantizerLevels[s] + (segmentHeader_.absoluteValues ? 0 : q0);
        } else if (s > 0) {
            quantMatrices_[s] = quantMatrices_[0];
            continue;
        } else {
            q = q0;
        }
        VP8QuantMatrix& m = quantMatrices_[s];
        // q is not clamped before the deltas are added, only each final index is. For q = 130 and
        // a delta of -5 the index is 125; clamping q first would give 122.
        m.y1Factors = {kDcTable[clip(q + dqY1Dc, 127)], kAcTable[clip(q, 127)]};
        // x 155 / 100 for every table value.
        m.y2Factors = {2 * kDcTable[clip(q + dqY2Dc, 127)],
                       std::max((kAcTable[clip(q + dqY2Ac, 127)] * 101581) >> 16, 8)};
        // The limit 117 caps the chroma DC factor at 132.
        m.uvFactors = {kDcTable[clip(q + dqUvDc, 117)], kAcTable[clip(q + dqUvAc, 127)]};
    }
}

void VP8::parseProba() {
    for (int t = 0; t < 4; ++t) {
        for (int b = 0; b < 8; ++b) {
            for (int c = 0; c < 3; ++c) {
                for (int p = 0; p < 11; ++p) {
                    // The update flag has its own probability at each position; without an update
                    // the default is stored, so the table is filled completely.
                    const int v = br_.getBit(kCoeffUpdateProbs[t][b][c][p])
                                      ? static_cast<int>(br_.getValue(8))
                                      : kDefaultCoeffProbs[t][b][c][p];
                    proba_.coeffProbs[t][b].contextProbs[c][p] = static_cast<uint8_t>(v);
                }
            }
        }
        // These point into this object's proba_, so a coefficient position reaches its band's
        // probabilities without another lookup in kCoeffBands.
        for (int n = 0; n < 17; ++n) bandProbas_[t][n] = &proba_.coeffProbs[t][kCoeffBands[n]];
    }
    useSkipProba_ = br_.get() != 0;
    if (useSkipProba_) skipP_ = static_cast<int>(br_.getValue(8));
}

}  // namespace codec
