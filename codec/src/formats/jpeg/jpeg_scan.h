#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "formats/jpeg/jpeg_bit_reader.h"
#include "formats/jpeg/jpeg_frame.h"
#include "util/input_buffer.h"

namespace codec {

// Decodes the entropy-coded data of one scan into the components' coefficient stores. Baseline
// and extended sequential scans decode each block in one pass; progressive scans add to the
// coefficients scan by scan. The scan reads from the input's position and leaves it at the
// marker that ended the scan.
class JpegScan {
  public:
    JpegScan(InputBuffer& input, JpegFrame& frame, std::vector<JpegComponent*> components,
             int resetInterval, int spectralStart, int spectralEnd, int successiveHigh,
             int successiveLow);

    // Called with each finished MCU row, in increasing order, while rows are streamed.
    std::function<void(int)> onRowDone;
    // Blocks left once the data has run out are settled at once (see settleRest); off, they
    // are walked one by one.
    bool settleEmptyData = true;
    // Sequential scans refill their bits wide (see JpegBitReader); off only in tests, which
    // compare the two.
    bool wideRefill = true;

    void decode();

  private:
    enum class Mode { baseline, baselineNarrow, dcFirst, dcSuccessive, acFirst, acSuccessive };

    // The bit reader's operations, for the scans that work on it in place.
    void fillBits() { reader_.fill(); }
    int readBit() { return reader_.readBit(); }
    int64_t receive(int n) { return reader_.receive(n); }
    int64_t receiveAndExtend(int length) { return reader_.receiveAndExtend(length); }
    int decodeHuffman(const JpegHuffmanTable& table) { return reader_.decodeHuffman(table); }
    int64_t decodeDcDifference(const JpegHuffmanTable& dc) {
        return reader_.decodeDcDifference(dc);
    }

    template <Mode mode>
    void decodeBlock(JpegComponent& c, size_t offset);
    template <bool kWide>
    void decodeBaseline(JpegComponent& c, int16_t* coef);
    // Where a reader that refills a word at a time ends the interval of MCUs first to stop
    // whose data begins at `from`: the blocks read again, values dropped. decodeBaseline
    // refills wider and leaves the position further on where the data go on past the
    // interval's last block.
    int64_t narrowEnd(int64_t first, int64_t stop, int64_t from);
    void decodeDCFirst(JpegComponent& c, int16_t* coef);
    void decodeDCSuccessive(int16_t* coef);
    void decodeACFirst(JpegComponent& c, int16_t* coef);
    void decodeACSuccessive(JpegComponent& c, int16_t* coef);
    void refineBlock(JpegBitReader& r, const JpegComponent& c, int16_t* coef);

    template <Mode mode>
    void decodeScan();
    // Calls op(component, coefficient offset) for each block of the MCU (or, in a
    // single-component scan, the block) numbered `mcu`.
    template <typename BlockOp>
    void forEachBlock(int64_t mcu, BlockOp op);
    // Sets cursor_ to MCU `mcu` of rows of `perRow`.
    void seekMcu(int64_t mcu, int64_t perRow);
    // Sets the blocks' row offsets for MCU row `row`.
    void placeMcuBlocks(int64_t row);
    // Hands on the rows finished once `mcu` MCUs are done.
    void mcuDone(int64_t mcu);
    // Gives the MCUs from first to stop their DC predictor, as blocks without data get it.
    void settleRest(int64_t first, int64_t stop);
    void handOnRows(int below);

    InputBuffer& input_;
    JpegFrame& frame_;
    std::vector<JpegComponent*> components_;
    int resetInterval_;
    int spectralStart_;
    int spectralEnd_;
    int successiveHigh_;
    int successiveLow_;
    int rowsDone_ = 0;

    JpegBitReader reader_;
    int64_t dataStart_;  // the scan's entropy-coded data begin here
    // The row and column of the MCU (or block) last visited.
    struct {
        int64_t mcu = -2;
        int64_t row = 0;
        int64_t col = 0;
    } cursor_;
    // The blocks of an MCU of several components, in decoding order, so that an MCU is one
    // loop rather than three nested ones whose ends the branch predictor keeps missing.
    struct McuBlock {
        JpegComponent* component;
        int v;
        int h;
        int64_t rowOffset;  // of block row v in the current MCU row; -1 below the last
    };
    std::vector<McuBlock> mcuBlocks_;
    int64_t mcuBlocksRow_ = -1;  // the MCU row that the offsets are for
    int64_t eobrun_ = 0;
    int successiveACState_ = 0;
    int successiveACNextValue_ = 0;
};

}  // namespace codec
