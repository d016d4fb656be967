#include "formats/jpeg/jpeg_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "formats/guard_decode.h"
#include "formats/jpeg/jpeg_data.h"
#include "formats/jpeg/jpeg_nonzero_mask.h"
#include "util/image_exception.h"

namespace codec {

JpegScan::JpegScan(InputBuffer& input, JpegFrame& frame, std::vector<JpegComponent*> components,
                   int resetInterval, int spectralStart, int spectralEnd, int successiveHigh,
                   int successiveLow)
    : input_(input),
      frame_(frame),
      components_(std::move(components)),
      resetInterval_(resetInterval),
      spectralStart_(spectralStart),
      spectralEnd_(spectralEnd),
      successiveHigh_(successiveHigh),
      successiveLow_(successiveLow),
      reader_{.data = input.bytes().data(), .pos = input.offset, .end = input.listLength()},
      dataStart_(input.offset) {
    for (JpegComponent* c : components_) {
        for (int v = 0; v < c->vSamples; ++v) {
            for (int h = 0; h < c->hSamples; ++h) mcuBlocks_.push_back({c, v, h, -1});
        }
    }
}

namespace {

// One block of a sequential scan: the DC difference added to the predictor, then the AC
// coefficients up to the end of the block or of the data.
template <bool kWide>
[[gnu::always_inline]] inline void decodeSequentialBlock(JpegBitReader& r,
                                                         const JpegHuffmanTable& dc,
                                                         const JpegHuffmanTable& ac, int64_t& pred,
                                                         int16_t* coef) {
    pred += r.decodeDcDifference<kWide>(dc);
    coef[0] = static_cast<int16_t>(pred);
    int k = 1;
    while (k < 64) {
        const int fast = r.acFromLookup<kWide>(ac, coef, k, 0);
        if (fast > 0) continue;
        if (fast < 0) break;
        const int rs = r.decodeHuffman<kWide>(ac);
        if (rs < 0) break;
        const int s = rs & 15;
        const int run = rs >> 4;
        if (s == 0) {
            if (run < 15) break;
            k += 16;
            continue;
        }
        coef[dctZigZag[static_cast<size_t>(k + run)]] =
            static_cast<int16_t>(r.receiveAndExtend<kWide>(s));
        k += run + 1;
    }
}

}  // namespace

template <bool kWide>
[[gnu::always_inline]] inline void JpegScan::decodeBaseline(JpegComponent& c, int16_t* coef) {
    // The reader in registers for the block, not in the object that the stores could alias.
    JpegBitReader r = reader_;
    decodeSequentialBlock<kWide>(r, *c.huffmanTableDC, *c.huffmanTableAC, c.pred, coef);
    reader_ = r;
}

int64_t JpegScan::narrowEnd(int64_t first, int64_t stop, int64_t from) {
    JpegBitReader r{.data = reader_.data, .pos = from, .end = reader_.end};
    std::array<int16_t, 64> scratch{};
    int64_t pred = 0;
    for (int64_t mcu = first; mcu < stop; ++mcu) {
        // The same reads as the walk in decodeScan, values dropped.
        if (r.count == 0 && settleEmptyData) {
            r.fill();
            if (r.count == 0) break;
        }
        forEachBlock(mcu, [&](JpegComponent& c, size_t) {
            decodeSequentialBlock<false>(r, *c.huffmanTableDC, *c.huffmanTableAC, pred,
                                         scratch.data());
        });
    }
    return r.pos;
}

void JpegScan::decodeDCFirst(JpegComponent& c, int16_t* coef) {
    c.pred += decodeDcDifference(*c.huffmanTableDC) * (int64_t{1} << successiveLow_);
    coef[0] = static_cast<int16_t>(c.pred);
}

void JpegScan::decodeDCSuccessive(int16_t* coef) {
    const int b = readBit();
    if (b < 0) throw invalidImageData("JPEG data ended inside a DC refinement scan");
    coef[0] = static_cast<int16_t>(coef[0] | (b << successiveLow_));
}

void JpegScan::decodeACFirst(JpegComponent& c, int16_t* coef) {
    if (eobrun_ > 0) {
        --eobrun_;
        return;
    }
    const JpegHuffmanTable& ac = *c.huffmanTableAC;
    int k = spectralStart_;
    while (k <= spectralEnd_) {
        const int fast = reader_.acFromLookup(ac, coef, k, successiveLow_);
        if (fast > 0) continue;
        if (fast < 0) break;  // an end-of-band run of 1: eobrun_ stays 0
        const int rs = decodeHuffman(ac);
        if (rs < 0) throw invalidImageData("JPEG data ended inside an AC scan");
        const int s = rs & 15;
        const int r = rs >> 4;
        if (s == 0) {
            if (r < 15) {
                const int64_t v = receive(r);
                if (v < 0) throw invalidImageData("JPEG data ended inside an AC scan");
                eobrun_ = (int64_t{1} << r) + v - 1;
                break;
            }
            k += 16;
            continue;
        }
        const int64_t value = receiveAndExtend(s);
        coef[dctZigZag[k + r]] = static_cast<int16_t>(value * (int64_t{1} << successiveLow_));
        k += r + 1;
    }
}

namespace {

// Bits from..63.
constexpr uint64_t bitsFrom(int from) {
    return from > 63 ? 0 : ~uint64_t{0} << from;
}

// The lowest set bit of `mask` after `skip` set bits, or 0 when there are not that many.
uint64_t afterSetBits(uint64_t mask, int skip) {
    for (int i = 0; i < skip && mask != 0; ++i) mask &= mask - 1;
    return mask & (~mask + 1);
}

// One correction bit for each coefficient in `mask` (zig-zag bits), lowest first, adding `step`
// away from 0 where it is 1. The bits held are used first and refilled only once they are used
// up, as single reads would take them.
[[gnu::always_inline]] inline void refineNonzero(JpegBitReader& r, int16_t* coef, uint64_t mask,
                                                 int step) {
    while (mask != 0) {
        if (r.count == 0) {
            r.fill();
            if (r.count == 0) {
                throw invalidImageData("JPEG data ended inside an AC refinement scan");
            }
        }
        do {
            int16_t& c = coef[dctZigZag[static_cast<size_t>(std::countr_zero(mask))]];
            mask &= mask - 1;
            --r.count;
            if ((r.bits >> r.count) & 1) c = static_cast<int16_t>(c > 0 ? c + step : c - step);
        } while (mask != 0 && r.count != 0);
    }
}

}  // namespace

// The band's coefficients in zig-zag order: each symbol gives a run of zero coefficients to
// pass (and a new coefficient after it, or an end-of-band run), and every non-zero
// coefficient passed gets one correction bit. A run that the band ends inside is carried into
// the next block as a state:
//   1, 2: a run of zeros (after a ZRL or before a new coefficient) that the band ended inside.
//         Its count starts again at 0 in the next block, so it never ends: the blocks after it
//         only have their non-zero coefficients corrected.
//   3: a new coefficient waiting for the next zero coefficient.
//   4: inside an end-of-band run of eobrun_ blocks.
void JpegScan::decodeACSuccessive(JpegComponent& c, int16_t* coef) {
    // The reader in registers for the block, not in the object that the stores could alias.
    JpegBitReader r = reader_;
    refineBlock(r, c, coef);
    reader_ = r;
}

void JpegScan::refineBlock(JpegBitReader& r, const JpegComponent& c, int16_t* coef) {
    const JpegHuffmanTable& ac = *c.huffmanTableAC;
    const uint64_t band = bitsFrom(spectralStart_) & ~bitsFrom(spectralEnd_ + 1);
    const uint64_t nonzero = jpegZigZagNonzero(coef) & band;
    const uint64_t zero = ~nonzero & band;
    const int step = 1 << successiveLow_;
    int k = spectralStart_;
    switch (successiveACState_) {
        case 0:
            break;
        case 3: {
            const uint64_t next = zero & (~zero + 1);
            if (next == 0) {
                refineNonzero(r, coef, nonzero, step);
                return;
            }
            const int p = std::countr_zero(next);
            refineNonzero(r, coef, nonzero & (next - 1), step);
            coef[dctZigZag[static_cast<size_t>(p)]] =
                static_cast<int16_t>(successiveACNextValue_ * step);
            successiveACState_ = 0;
            k = p + 1;
            break;
        }
        case 4:
            refineNonzero(r, coef, nonzero, step);
            if (--eobrun_ == 0) successiveACState_ = 0;
            return;
        default:  // 1 and 2
            refineNonzero(r, coef, nonzero, step);
            return;
    }
    while (k <= spectralEnd_) {
        const int rs = r.decodeHuffman(ac);
        if (rs < 0) throw ImageException("Invalid progressive encoding");
        const int s = rs & 15;
        const int run = rs >> 4;
        const uint64_t ahead = bitsFrom(k);
        if (s == 0) {
            if (run < 15) {
                const int64_t v = r.receive(run);
                if (v < 0) throw invalidImageData("JPEG data ended inside an AC refinement scan");
                eobrun_ = (int64_t{1} << run) + v;
                refineNonzero(r, coef, nonzero & ahead, step);
                successiveACState_ = --eobrun_ == 0 ? 0 : 4;
                return;
            }
            // ZRL: sixteen zero coefficients.
            const uint64_t last = afterSetBits(zero & ahead, 15);
            if (last == 0) {
                refineNonzero(r, coef, nonzero & ahead, step);
                successiveACState_ = 1;
                return;
            }
            refineNonzero(r, coef, nonzero & ahead & (last - 1), step);
            k = std::countr_zero(last) + 1;
            continue;
        }
        if (s != 1) throw ImageException("invalid ACn encoding");
        const int value = r.readBit() == 1 ? 1 : -1;
        // `run` zero coefficients passed, the new one at the zero after them.
        const uint64_t place = afterSetBits(zero & ahead, run);
        if (place == 0) {
            refineNonzero(r, coef, nonzero & ahead, step);
            // A run that ended exactly with the band waits for a zero in the next block.
            const bool runDone = run == 0 || afterSetBits(zero & ahead, run - 1) != 0;
            successiveACState_ = runDone ? 3 : 2;
            successiveACNextValue_ = value;
            return;
        }
        refineNonzero(r, coef, nonzero & ahead & (place - 1), step);
        const int p = std::countr_zero(place);
        coef[dctZigZag[static_cast<size_t>(p)]] = static_cast<int16_t>(value * step);
        k = p + 1;
    }
}

template <JpegScan::Mode mode>
void JpegScan::decodeBlock(JpegComponent& c, size_t offset) {
    int16_t* coef = c.coefficients.data() + offset;
    if constexpr (mode == Mode::baseline || mode == Mode::baselineNarrow) {
        decodeBaseline<mode == Mode::baseline>(c, coef);
    } else if constexpr (mode == Mode::dcFirst) {
        decodeDCFirst(c, coef);
    } else if constexpr (mode == Mode::dcSuccessive) {
        decodeDCSuccessive(coef);
    } else if constexpr (mode == Mode::acFirst) {
        decodeACFirst(c, coef);
    } else {
        decodeACSuccessive(c, coef);
    }
}

void JpegScan::handOnRows(int below) {
    while (rowsDone_ < below) onRowDone(rowsDone_++);
}

[[gnu::always_inline]] inline void JpegScan::seekMcu(int64_t mcu, int64_t perRow) {
    // Scans walk the MCUs in order: the next one's place without a division.
    if (mcu == cursor_.mcu + 1) {
        if (++cursor_.col == perRow) {
            cursor_.col = 0;
            ++cursor_.row;
        }
    } else {
        cursor_.row = mcu / perRow;
        cursor_.col = mcu % perRow;
    }
    cursor_.mcu = mcu;
}

template <typename BlockOp>
[[gnu::always_inline]] inline void JpegScan::forEachBlock(int64_t mcu, BlockOp op) {
    if (components_.size() == 1) {
        JpegComponent& first = *components_[0];
        seekMcu(mcu, first.blocksPerLine);
        int64_t row = cursor_.row;
        const int64_t col = cursor_.col;
        if (first.bandBlockRows > 0) row %= first.bandBlockRows;
        op(first, static_cast<size_t>(col + row * first.blocksPerLineForMcu) * 64);
        return;
    }
    seekMcu(mcu, frame_.mcusPerLine);
    if (cursor_.row != mcuBlocksRow_) placeMcuBlocks(cursor_.row);
    const int64_t mcuCol = cursor_.col;
    for (const McuBlock& b : mcuBlocks_) {
        if (b.rowOffset < 0) continue;
        JpegComponent& c = *b.component;
        const int64_t col = mcuCol * c.hSamples + b.h;
        if (col >= c.blocksPerLineForMcu) continue;
        op(c, static_cast<size_t>(b.rowOffset + col * 64));
    }
}

void JpegScan::placeMcuBlocks(int64_t mcuRow) {
    for (McuBlock& b : mcuBlocks_) {
        const JpegComponent& c = *b.component;
        int64_t row = mcuRow * c.vSamples + b.v;
        if (row >= c.blocksPerColumnForMcu) {
            b.rowOffset = -1;
            continue;
        }
        if (c.bandBlockRows > 0) row %= c.bandBlockRows;
        b.rowOffset = row * c.blocksPerLineForMcu * 64;
    }
    mcuBlocksRow_ = mcuRow;
}

[[gnu::always_inline]] inline void JpegScan::mcuDone(int64_t mcu) {
    if (!onRowDone) return;
    const int64_t perRow =
        components_.size() == 1 ? components_[0]->blocksPerLine : frame_.mcusPerLine;
    if (mcu % perRow == 0) handOnRows(static_cast<int>(mcu / perRow));
}

void JpegScan::settleRest(int64_t first, int64_t stop) {
    if (!onRowDone) {
        // Nothing reads the coefficients before the next scan or the planes: leave the fill
        // pending, so that later empty scans over the same blocks replace it unwritten.
        for (JpegComponent* c : components_) {
            c->deferDc({components_.size() > 1, first, stop, frame_.mcusPerLine,
                        static_cast<int16_t>(c->pred)});
        }
        return;
    }
    // Streamed rows are written as they complete, so the fill cannot wait.
    for (int64_t mcu = first; mcu < stop;) {
        forEachBlock(mcu, [](JpegComponent& c, size_t offset) {
            c.coefficients[offset] = static_cast<int16_t>(c.pred);
        });
        mcuDone(++mcu);
    }
}

template <JpegScan::Mode mode>
void JpegScan::decodeScan() {
    const bool single = components_.size() == 1;
    JpegComponent& first = *components_[0];
    const int64_t mcuExpected = single ? int64_t{first.blocksPerLine} * first.blocksPerColumn
                                       : int64_t{frame_.mcusPerLine} * frame_.mcusPerColumn;
    const int64_t interval = resetInterval_ > 0 ? resetInterval_ : mcuExpected;
    // Once the data of an interval has run out, a block of these scans gets the DC predictor
    // and nothing else: the rest of the interval is settled at once, as the walk would leave it.
    constexpr bool settles =
        mode == Mode::baseline || mode == Mode::baselineNarrow || mode == Mode::dcFirst;
    int64_t mcu = 0;
    int64_t intervalPos = dataStart_;
    while (mcu < mcuExpected) {
        for (JpegComponent* c : components_) c->pred = 0;
        eobrun_ = 0;
        const int64_t intervalStart = mcu;
        const int64_t intervalEnd = std::min(mcuExpected, mcu + interval);
        while (mcu < intervalEnd) {
            if constexpr (settles) {
                // Each block begins with a Huffman decode, which would fill the bits here too.
                if (reader_.count == 0 && settleEmptyData) {
                    fillBits();
                    if (reader_.count == 0) {
                        settleRest(mcu, intervalEnd);
                        mcu = intervalEnd;
                        break;
                    }
                }
            }
            if constexpr (mode == Mode::acFirst) {
                // The blocks of an end-of-band run take nothing from the data: a single
                // component's run is passed at once (unless rows are handed on as they end).
                if (eobrun_ > 0 && single && !onRowDone) {
                    const int64_t n = std::min(eobrun_, intervalEnd - mcu);
                    eobrun_ -= n;
                    mcu += n;
                    continue;
                }
            }
            forEachBlock(mcu,
                         [this](JpegComponent& c, size_t offset) { decodeBlock<mode>(c, offset); });
            mcuDone(++mcu);
        }
        if constexpr (mode == Mode::baseline) {
            // Whole bytes held, or bytes left before the stop, where the data should end: the
            // position is where the narrow refills leave it.
            if (reader_.count >= 8 || !reader_.heldToStop()) {
                reader_.pos = narrowEnd(intervalStart, mcu, intervalPos);
            }
        }
        // Bits left over from the interval are dropped.
        reader_.dropBits();
        if (mcu >= mcuExpected) break;
        const uint8_t* data = reader_.data;
        const int64_t pos = reader_.pos;
        if (reader_.end - pos < 2) {
            throw std::out_of_range("JPEG data ended before a restart marker");
        }
        if (data[pos] == 0xFF) {
            if (data[pos + 1] < 0xD0 || data[pos + 1] > 0xD7) break;  // another marker
            reader_.pos += 2;
        }
        intervalPos = reader_.pos;
    }
    if (onRowDone) handOnRows(single ? first.blocksPerColumn : frame_.mcusPerColumn);
}

void JpegScan::decode() {
    // The tables that the block decoder needs must exist.
    const bool needDC = !frame_.progressive || (spectralStart_ == 0 && successiveHigh_ == 0);
    const bool needAC = !frame_.progressive || spectralStart_ != 0;
    for (const JpegComponent* c : components_) {
        if ((needDC && !c->huffmanTableDC) || (needAC && !c->huffmanTableAC)) {
            throw ImageException("Undefined Huffman table in SOS block");
        }
    }
    // Blocks that earlier scans left a pending DC fill are written before this scan reads them,
    // unless its data is empty from the start (its own fill then takes over: see settleRest).
    fillBits();
    const bool settles = !frame_.progressive || (spectralStart_ == 0 && successiveHigh_ == 0);
    if (reader_.count != 0 || !settles || !settleEmptyData) {
        for (JpegComponent* c : components_) c->settleDc();
    }
    try {
        if (!frame_.progressive) {
            // A DC size symbol above 16 (none is valid) reads more bits than the wide refills
            // keep equal to the narrow ones.
            bool dcSizesFit = true;
            for (const JpegComponent* c : components_) {
                dcSizesFit = dcSizesFit && c->huffmanTableDC->largestSymbol <= 16;
            }
            if (wideRefill && dcSizesFit) {
                decodeScan<Mode::baseline>();
            } else {
                decodeScan<Mode::baselineNarrow>();
            }
        } else if (spectralStart_ == 0) {
            if (successiveHigh_ == 0) {
                decodeScan<Mode::dcFirst>();
            } else {
                decodeScan<Mode::dcSuccessive>();
            }
        } else if (successiveHigh_ == 0) {
            decodeScan<Mode::acFirst>();
        } else {
            decodeScan<Mode::acSuccessive>();
        }
    } catch (...) {
        input_.offset = reader_.pos;
        throw;
    }
    input_.offset = reader_.pos;
}

}  // namespace codec
