// Loop filtering of a reconstructed row in the row cache, and the emission of the lines no
// filter will change any more: fancy upsampling to RGBA and the alpha merge.
#include <algorithm>
#include <cstring>

#include "formats/webp/vp8.h"

namespace codec {

// Works out the strengths once for each segment and prediction kind, so decodeMB only has to copy
// an entry. With filterType_ 0 the table is left untouched, as decodeMB does not read it then.
void VP8::precomputeFilterStrengths() {
    if (filterType_ == 0) return;
    const VP8FilterHeader& h = filterHeader_;
    for (int s = 0; s < 4; ++s) {
        int base;
        if (segmentHeader_.enabled) {
            base = segmentHeader_.filterLevels[s];
            // Segment levels are either complete values or offsets to the frame's level; the sum
            // may leave the range 0 to 63 until the clamp below.
            if (!segmentHeader_.absoluteValues) base += h.filterLevel;
        } else {
            base = h.filterLevel;
        }
        for (int i4x4 = 0; i4x4 <= 1; ++i4x4) {
            VP8FInfo& info = fStrengths_[s][i4x4];
            int level = base;
            if (h.useLfDelta) {
                level += h.refLfDeltas[0];
                if (i4x4) level += h.modeLfDeltas[0];
            }
            level = std::clamp(level, 0, 63);
            if (level > 0) {
                int ilevel = level;
                if (h.sharpness > 0) {
                    ilevel >>= h.sharpness > 4 ? 2 : 1;
                    // Higher sharpness lowers the interior limit. Level 32 with sharpness 5 gives
                    // 32 >> 2 = 8, capped to 9 - 5 = 4, so filterLimit becomes 2 * 32 + 4 = 68 and
                    // hevThreshold 1.
                    ilevel = std::min(ilevel, 9 - h.sharpness);
                }
                ilevel = std::max(ilevel, 1);
                info.interiorLimit = ilevel;
                info.filterLimit = 2 * level + ilevel;
                info.hevThreshold = level >= 40 ? 2 : level >= 15 ? 1 : 0;
            } else {
                // A zero limit is the mark by which doFilter leaves the macroblock alone, so the
                // other limits need no value.
                info.filterLimit = 0;
            }
            info.filterInner = i4x4 == 1;
        }
    }
}

// Filters one macroblock in place, in a fixed order: left edge, inner vertical edges, top edge,
// inner horizontal edges. Each step works on samples the earlier ones changed, so another order
// gives different pixels. Picture borders at mbX 0 and mbY 0 have no neighbour and are passed
// over.
void VP8::doFilter(int mbX, int mbY) {
    const VP8FInfo& f = fInfo_[mbX];
    const int limit = f.filterLimit;
    if (limit == 0) return;
    uint8_t* yDst = cacheY_.data() + cacheYOffset_ + 16 * mbX;
    const int yStride = cacheYStride_;
    if (filterType_ == 1) {
        // Macroblock edges get a limit 4 higher than inner ones, and so are filtered more readily.
        // This simple filter touches luma only.
        if (mbX > 0) dsp_.simpleHFilter16(yDst, yStride, limit + 4);
        if (f.filterInner) dsp_.simpleHFilter16i(yDst, yStride, limit);
        if (mbY > 0) dsp_.simpleVFilter16(yDst, yStride, limit + 4);
        if (f.filterInner) dsp_.simpleVFilter16i(yDst, yStride, limit);
        return;
    }
    uint8_t* uDst = cacheU_.data() + cacheUVOffset_ + 8 * mbX;
    uint8_t* vDst = cacheV_.data() + cacheUVOffset_ + 8 * mbX;
    const int uvStride = cacheUVStride_;
    const int ilimit = f.interiorLimit;
    const int hev = f.hevThreshold;
    if (mbX > 0) {
        dsp_.hFilter16(yDst, yStride, limit + 4, ilimit, hev);
        dsp_.hFilter8(uDst, vDst, uvStride, limit + 4, ilimit, hev);
    }
    if (f.filterInner) {
        dsp_.hFilter16i(yDst, yStride, limit, ilimit, hev);
        dsp_.hFilter8i(uDst, vDst, uvStride, limit, ilimit, hev);
    }
    if (mbY > 0) {
        dsp_.vFilter16(yDst, yStride, limit + 4, ilimit, hev);
        dsp_.vFilter8(uDst, vDst, uvStride, limit + 4, ilimit, hev);
    }
    if (f.filterInner) {
        dsp_.vFilter16i(yDst, yStride, limit, ilimit, hev);
        dsp_.vFilter8i(uDst, vDst, uvStride, limit, ilimit, hev);
    }
}

void VP8::filterRow() {
    for (int mbX = tlMbX_; mbX < brMbX_; ++mbX) doFilter(mbX, mbY_);
}

bool VP8::finishRow(bool filter) {
    const int extra = kFilterExtraRows[filterType_];
    const int ysize = extra * cacheYStride_;
    const int uvsize = (extra / 2) * cacheUVStride_;
    const bool last = mbY_ >= brMbY_ - 1;
    if (filter) filterRow();

    int yStart = 16 * mbY_;
    int yEnd = 16 * (mbY_ + 1);
    if (mbY_ > 0) {
        yStart -= extra;
        // The band starts with the lines held back from the row above, which were copied to just
        // before the cache offset; the filter has now finished them.
        y_ = cacheY_.data() + cacheYOffset_ - ysize;
        u_ = cacheU_.data() + cacheUVOffset_ - uvsize;
        v_ = cacheV_.data() + cacheUVOffset_ - uvsize;
    } else {
        y_ = cacheY_.data() + cacheYOffset_;
        u_ = cacheU_.data() + cacheUVOffset_;
        v_ = cacheV_.data() + cacheUVOffset_;
    }
    if (!last) yEnd -= extra;
    // The last macroblock row may reach past the picture, so its padding lines are cut off here.
    yEnd = std::min(yEnd, height_);

    alphaRows_ = nullptr;
    if (alphaData_ && yStart < yEnd) {
        alphaRows_ = decompressAlphaRows(yStart, yEnd - yStart);
        // Null rows here mean the alpha could not be decoded, which fails the whole row before
        // anything of this band is emitted.
        if (!alphaRows_) return false;
    }
    if (yStart < yEnd) put(yStart, width_, yEnd - yStart);

    if (!last) {
        // The last lines of this row go above the cache, where the next row's filter reaches.
        uint8_t* y = cacheY_.data() + cacheYOffset_;
        uint8_t* u = cacheU_.data() + cacheUVOffset_;
        uint8_t* v = cacheV_.data() + cacheUVOffset_;
        // This must come after put, which still reads the previous row's held lines from the same
        // place.
        std::memcpy(y - ysize, y + 16 * cacheYStride_ - ysize, ysize);
        std::memcpy(u - uvsize, u + 8 * cacheUVStride_ - uvsize, uvsize);
        std::memcpy(v - uvsize, v + 8 * cacheUVStride_ - uvsize, uvsize);
    }
    return true;
}

bool VP8::put(int yStart, int width, int numLines) {
    if (width < 1 || numLines < 1) return false;
    if (planes_) keepPlanes(yStart, numLines);
    emitFancyRGB(yStart, width, numLines);
    emitAlphaRGB(yStart, width, numLines);
    return true;
}

void VP8::keepPlanes(int yStart, int numLines) {
    const int uvWidth = (width_ + 1) / 2;
    for (int j = 0; j < numLines; ++j) {
        std::memcpy(planes_->y.data() + static_cast<size_t>(yStart + j) * width_,
                    y_ + j * cacheYStride_, width_);
    }
    // yStart is even: the band's chroma lines start at its first line's.
    const int uvStart = yStart / 2;
    const int uvEnd = (yStart + numLines + 1) / 2;
    for (int j = 0; j < uvEnd - uvStart; ++j) {
        const size_t at = static_cast<size_t>(uvStart + j) * uvWidth;
        std::memcpy(planes_->u.data() + at, u_ + j * cacheUVStride_, uvWidth);
        std::memcpy(planes_->v.data() + at, v_ + j * cacheUVStride_, uvWidth);
    }
}

int VP8::emitFancyRGB(int yStart, int width, int numLines) {
    Image& image = *output_;
    const size_t stride = image.rowStride();
    uint8_t* dst = image.toUint8List().data() + stride * yStart;
    const uint8_t* curY = y_;
    const uint8_t* curU = u_;
    const uint8_t* curV = v_;
    const int yEnd = yStart + numLines;
    int linesOut = numLines;
    if (yStart == 0) {
        dsp_.upsample(curY, nullptr, curU, curV, curU, curV, dst, nullptr, width);
    } else {
        // The line kept from the previous band, with this band's first line.
        dsp_.upsample(tmpY_.data(), curY, tmpU_.data(), tmpV_.data(), curU, curV, dst - stride, dst,
                      width);
        ++linesOut;
    }
    // Each pass draws an odd line and the even one after it, between two chroma lines. curY ends
    // on the last even line drawn, one short of the line treated below.
    for (int y = yStart; y + 2 < yEnd; y += 2) {
        const uint8_t* topU = curU;
        const uint8_t* topV = curV;
        curU += cacheUVStride_;
        curV += cacheUVStride_;
        dst += 2 * stride;
        curY += 2 * cacheYStride_;
        dsp_.upsample(curY - cacheYStride_, curY, topU, topV, curU, curV, dst - stride, dst, width);
    }
    curY += cacheYStride_;
    if (yEnd < height_) {
        // The band's last line waits for the next band's first chroma line.
        const int uvWidth = (width + 1) / 2;
        std::memcpy(tmpY_.data(), curY, width);
        std::memcpy(tmpU_.data(), curU, uvWidth);
        std::memcpy(tmpV_.data(), curV, uvWidth);
        --linesOut;
    } else if ((yEnd & 1) == 0) {
        // With an even height the final line has no partner and no chroma below, so its own chroma
        // is used twice. With an odd height the loop has already drawn it.
        dsp_.upsample(curY, nullptr, curU, curV, curU, curV, dst + stride, nullptr, width);
    }
    return linesOut;
}

void VP8::emitAlphaRGB(int yStart, int width, int numLines) {
    if (!alphaRows_) return;
    // Follows the one-line delay of emitFancyRGB: the range begins with the line kept from the
    // previous band and leaves out the one just kept, except at the picture's end. alphaPlane_ is
    // indexed by picture line, so it must still hold the previous band's last row.
    const int first = yStart == 0 ? 0 : yStart - 1;
    const int last = yStart + numLines == height_ ? height_ - 1 : yStart + numLines - 2;
    Image& image = *output_;
    const size_t stride = image.rowStride();
    uint8_t* out = image.toUint8List().data();
    for (int line = first; line <= last; ++line) {
        const uint8_t* alpha = alphaPlane_.data() + static_cast<size_t>(line) * width;
        uint8_t* row = out + stride * line;
        for (int x = 0; x < width; ++x) row[4 * x + 3] = alpha[x];
    }
}

}  // namespace codec
