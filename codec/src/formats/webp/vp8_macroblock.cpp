// Parsing of one macroblock: segment, skip flag, intra modes and the coefficient tokens with
// their contexts, dequantised.
#include <cstring>

#include "formats/webp/vp8.h"
#include "formats/webp/vp8_tables.h"
#include "formats/webp/vp8_transform.h"

namespace codec {

namespace {

// The 2-bit transform code of a block from its token result: 3 full, 2 the first three
// coefficients only, 1 DC only, 0 nothing.
inline uint32_t transformCode(int result, int16_t dc) {
    // The result is one past the last position the tokens reached, so 4 or more may go beyond
    // zigzag position 2, while 2 or 3 stay within the first three coefficients.
    if (result > 3) return 3;
    if (result > 1) return 2;
    // The DC is tested by value, not by count: when the luma DCs come from their own block, dst[0]
    // is filled outside this block's tokens and the count says nothing about it.
    return dc != 0 ? 1 : 0;
}

}  // namespace

// Segment, skip flag and modes come from br_, the tokens from reader, so the br_ reads must keep
// this order. Slot 0 of mbInfo_ carries the flags of the macroblock to the left and slot 1 + mbX_
// those of the one above; both are updated here to serve as context for the next neighbours.
void VP8::decodeMB(VP8BitReader& reader) {
    VP8MB& left = mbInfo_[0];
    VP8MB& top = mbInfo_[1 + mbX_];
    VP8MBData& block = mbData_[mbX_];
    if (segmentHeader_.updateMap) {
        const std::array<uint8_t, 3>& p = proba_.segmentProbs;
        // A two-level tree: p[0] chooses between segments 0/1 and 2/3, then p[1] or p[2] picks
        // within the pair. Bits 1 then 0 give segment 2. Without a map update segment_ keeps its
        // value.
        segment_ = br_.getBit(p[0]) ? 2 + br_.getBit(p[2]) : br_.getBit(p[1]);
    }
    bool skip = useSkipProba_ && br_.getBit(skipP_);
    parseIntraMode();
    if (!skip) {
        skip = parseResiduals(top, left, reader);
    } else {
        left.nzFlags = top.nzFlags = 0;
        // A 4 x 4 macroblock has no separate DC block, so the DC flags must pass through it
        // unchanged; clearing them would give a later macroblock the wrong context.
        if (!block.isIntra4x4) left.nzDcFlag = top.nzDcFlag = 0;
        block.nonZeroY = 0;
        block.nonZeroUV = 0;
    }
    if (filterType_ > 0) {
        VP8FInfo& f = fInfo_[mbX_];
        f = fStrengths_[segment_][block.isIntra4x4 ? 1 : 0];
        // By now skip is also true when tokens were read but every transform code came out zero.
        // Inner edges are thus filtered for 4 x 4 prediction or when there is a residual.
        f.filterInner = f.filterInner || !skip;
    }
}

void VP8::parseIntraMode() {
    VP8MBData& block = mbData_[mbX_];
    uint8_t* top = intraTop_.data() + 4 * mbX_;
    block.isIntra4x4 = !br_.getBit(145);
    if (!block.isIntra4x4) {
        const uint8_t mode = br_.getBit(156) ? (br_.getBit(128) ? kTmPred : kHePred)
                                             : (br_.getBit(163) ? kVePred : kDcPred);
        block.yModes[0] = mode;
        // The single mode is spread over all four columns and rows, because a later 4 x 4
        // neighbour looks up a context for each of its sub-blocks.
        std::memset(top, mode, 4);
        intraLeft_.fill(mode);
    } else {
        for (int y = 0; y < 4; ++y) {
            // m is the mode to the left and top[x] the mode above. Each decoded mode replaces
            // both, so the next sub-block depends on it; after the fourth column m is the right
            // edge, kept for the macroblock that follows.
            int m = intraLeft_[y];
            for (int x = 0; x < 4; ++x) {
                const uint8_t* p = kSubBlockModeProbs[top[x]][m];
                // The sub-block mode tree.
                if (!br_.getBit(p[0])) {
                    m = kDcPred;
                } else if (!br_.getBit(p[1])) {
                    m = kTmPred;
                } else if (!br_.getBit(p[2])) {
                    m = kVePred;
                } else if (!br_.getBit(p[3])) {
                    m = !br_.getBit(p[4]) ? kHePred : !br_.getBit(p[5]) ? kRdPred : kVrPred;
                } else {
                    m = !br_.getBit(p[6])   ? kLdPred
                        : !br_.getBit(p[7]) ? kVlPred
                        : !br_.getBit(p[8]) ? kHdPred
                                            : kHuPred;
                }
                top[x] = static_cast<uint8_t>(m);
            }
            std::memcpy(block.yModes.data() + 4 * y, top, 4);
            intraLeft_[y] = static_cast<uint8_t>(m);
        }
    }
    block.uvMode = !br_.getBit(142)   ? kDcPred
                   : !br_.getBit(114) ? kVePred
                   : br_.getBit(183)  ? kTmPred
                                      : kHePred;
}

// Fills the coefficients in stream order: the optional DC block, 16 luma blocks, then four blocks
// each of U and V, 16 values per block. Returns true when nothing is left to transform.
bool VP8::parseResiduals(VP8MB& top, VP8MB& left, VP8BitReader& reader) {
    VP8MBData& block = mbData_[mbX_];
    const VP8QuantMatrix& q = quantMatrices_[segment_];
    int16_t* dst = block.coefficients.data();
    std::memset(dst, 0, sizeof(block.coefficients));

    int first;
    int type;
    if (!block.isIntra4x4) {
        int16_t dc[16] = {};
        const int ctx = top.nzDcFlag + left.nzDcFlag;
        const int nz = getCoeffs(reader, bandProbas_[1].data(), ctx, q.y2Factors, 0, dc);
        top.nzDcFlag = left.nzDcFlag = nz > 0 ? 1 : 0;
        if (nz > 1) {
            transformWHTPlain(dc, dst);
        } else {
            // With at most dc[0] set, the inverse transform gives the same value everywhere, so
            // one rounding serves all 16 blocks: dc[0] = 40 gives 43 >> 3 = 5.
            const int16_t dc0 = static_cast<int16_t>((dc[0] + 3) >> 3);
            for (int i = 0; i < 16; ++i) dst[16 * i] = dc0;
        }
        first = 1;
        type = 0;
    } else {
        first = 0;
        type = 3;
    }

    // Non-zero flags of the blocks above (per column) and to the left (per row).
    int topNz[4], leftNz[4];
    for (int i = 0; i < 4; ++i) {
        topNz[i] = (top.nzFlags >> i) & 1;
        leftNz[i] = (left.nzFlags >> i) & 1;
    }
    uint32_t nonZeroY = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int ctx = leftNz[y] + topNz[x];
            const int nz =
                getCoeffs(reader, bandProbas_[type].data(), ctx, q.y1Factors, first, dst);
            // The comparison is with first, not 0: an empty block that starts at position 1
            // returns 1 and must still count as empty.
            topNz[x] = leftNz[y] = nz > first ? 1 : 0;
            // Two bits per block, first block highest: block 0 ends in bits 31-30 and block 15 in
            // bits 1-0.
            nonZeroY = (nonZeroY << 2) | transformCode(nz, dst[0]);
            dst += 16;
        }
    }
    int tnz = topNz[0] | (topNz[1] << 1) | (topNz[2] << 2) | (topNz[3] << 3);
    int lnz = leftNz[0] | (leftNz[1] << 1) | (leftNz[2] << 2) | (leftNz[3] << 3);

    uint32_t nonZeroUV = 0;
    for (int ch = 0; ch < 2; ++ch) {
        const int shift = 4 + 2 * ch;
        int t[2] = {(top.nzFlags >> shift) & 1, (top.nzFlags >> (shift + 1)) & 1};
        int l[2] = {(left.nzFlags >> shift) & 1, (left.nzFlags >> (shift + 1)) & 1};
        uint32_t codes = 0;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                const int ctx = l[y] + t[x];
                const int nz = getCoeffs(reader, bandProbas_[2].data(), ctx, q.uvFactors, 0, dst);
                t[x] = l[y] = nz > 0 ? 1 : 0;
                codes = (codes << 2) | transformCode(nz, dst[0]);
                dst += 16;
            }
        }
        nonZeroUV |= codes << (8 * ch);
        // In the flag words bits 0-3 are luma, 4-5 U and 6-7 V. After the loops t holds the bottom
        // row and l the right column, which is what the neighbours below and to the right need.
        tnz |= (t[0] | (t[1] << 1)) << shift;
        lnz |= (l[0] | (l[1] << 1)) << shift;
    }
    top.nzFlags = tnz;
    left.nzFlags = lnz;
    block.nonZeroY = nonZeroY;
    block.nonZeroUV = nonZeroUV;
    return (nonZeroY | nonZeroUV) == 0;
}

// Decodes magnitudes of 2 and up, once p[2] has ruled out 1. The four categories start at 3 + (8
// << cat), that is 11, 19, 35 and 67; the extra bits follow highest first, up to the zero that
// ends each table.
[[gnu::always_inline]] inline int VP8::getLargeValue(VP8BitReader& reader, const uint8_t* p) {
    if (!reader.getBit(p[3])) {
        if (!reader.getBit(p[4])) return 2;
        return 3 + reader.getBit(p[5]);
    }
    if (!reader.getBit(p[6])) {
        if (!reader.getBit(p[7])) return 5 + reader.getBit(159);
        int v = 7 + 2 * reader.getBit(165);
        return v + reader.getBit(145);
    }
    static constexpr const uint8_t* kCats[4] = {kCat3, kCat4, kCat5, kCat6};
    const int b1 = reader.getBit(p[8]);
    const int b0 = reader.getBit(p[9 + b1]);
    const int cat = 2 * b1 + b0;
    int v = 0;
    for (const uint8_t* tab = kCats[cat]; *tab; ++tab) v += v + reader.getBit(*tab);
    return v + 3 + (8 << cat);
}

// Reads tokens from position n and returns one past the last non-zero coefficient, the starting n
// for an empty block, or 16 when zeros run to the end. Each path out must write the local reader
// back to partition, or the next block would reread the same bits.
int VP8::getCoeffs(VP8BitReader& partition, const VP8BandProbas* const* bands, int ctx,
                   const std::array<int32_t, 2>& dq, int n, int16_t* out) const {
    // The reader's state in locals (registers) while the block is read.
    VP8BitReader reader = partition;
    const uint8_t* p = bands[n]->contextProbs[ctx].data();
    for (; n < 16; ++n) {
        if (!reader.getBit(p[0])) break;  // end of block
        while (!reader.getBit(p[1])) {    // a zero; no end of block may follow it
            if (n == 15) {
                partition = reader;
                return 16;
            }
            p = bands[++n]->contextProbs[0].data();
        }
        int v;
        const uint8_t* next;
        if (!reader.getBit(p[2])) {
            v = 1;
            // The next context is 0 after a zero, 1 after a one and 2 after anything larger. At n
            // = 15 this looks up bands[16], so the band table needs a valid 17th entry although no
            // token is read with it.
            next = bands[n + 1]->contextProbs[1].data();
        } else {
            v = getLargeValue(reader, p);
            next = bands[n + 1]->contextProbs[2].data();
        }
        // Stored in 16 bits as the format's arithmetic does.
        out[kZigzag[n]] = static_cast<int16_t>(reader.getSigned(v) * dq[n > 0 ? 1 : 0]);
        p = next;
    }
    partition = reader;
    return n;
}

}  // namespace codec
