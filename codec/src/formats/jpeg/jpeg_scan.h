#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

    void decode();

  private:
    enum class Mode { baseline, dcFirst, dcSuccessive, acFirst, acSuccessive };

    // Bit reader: a 32-bit accumulator refilled a byte at a time up to more than 24 bits;
    // stuffed zeros are dropped and a marker stops the refill until the next interval.
    void fillBits();
    int readBit();           // 0, 1, or -1 when no bit is left
    int64_t receive(int n);  // n bits, or -1 when fewer are left
    int64_t receiveAndExtend(int length);
    int decodeHuffman(const JpegHuffmanTable& table);  // symbol, or -1
    // A DC symbol and its value bits: the difference from the predictor (0 when the data end).
    int64_t decodeDcDifference(const JpegHuffmanTable& dc);

    template <Mode mode>
    void decodeBlock(JpegComponent& c, size_t offset);
    void decodeBaseline(JpegComponent& c, int16_t* coef);
    void decodeDCFirst(JpegComponent& c, int16_t* coef);
    void decodeDCSuccessive(int16_t* coef);
    void decodeACFirst(JpegComponent& c, int16_t* coef);
    void decodeACSuccessive(JpegComponent& c, int16_t* coef);
    void refine(int16_t& c);

    template <Mode mode>
    void decodeScan();
    // Calls op(component, coefficient offset) for each block of the MCU (or, in a
    // single-component scan, the block) numbered `mcu`.
    template <typename BlockOp>
    void forEachBlock(int64_t mcu, BlockOp op);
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

    const uint8_t* data_;
    int64_t pos_;
    int64_t end_;
    uint32_t bitsData_ = 0;
    int bitsCount_ = 0;
    bool bitsStopped_ = false;
    int64_t eobrun_ = 0;
    int successiveACState_ = 0;
    int successiveACNextValue_ = 0;
};

}  // namespace codec
