#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "exif/exif_data.h"
#include "formats/decode_limits.h"
#include "formats/jpeg/component_data.h"
#include "formats/jpeg/jpeg_adobe.h"
#include "formats/jpeg/jpeg_frame.h"
#include "formats/jpeg/jpeg_jfif.h"
#include "image/image.h"
#include "util/input_buffer.h"

namespace codec {

class JpegImageWriter;

// Row-major index of the k-th coefficient in zig-zag order; entries 64 to 79 hold 63 so that a
// zero run past the end of a block lands on the last coefficient.
extern const std::array<uint8_t, 80> dctZigZag;

// The state of one parse of a JPEG file: segments, tables, the frame, and the reconstructed
// component planes (or, while streaming, the row writer that receives each MCU row). The segment
// walk and the planes are in jpeg_data.cpp, the decode flow and the streamed bands in
// jpeg_data_stream.cpp.
class JpegData {
  public:
    // The decode allocates and repeats only within `limits` (pixels, scans and EXIF).
    explicit JpegData(const DecodeLimits& limits);
    ~JpegData();
    JpegData(const JpegData&) = delete;
    JpegData& operator=(const JpegData&) = delete;

    // The content test's walk over the segment structure: true when the bytes hold a frame
    // (any of SOF0 to SOF15) and a scan. A read past the end throws; the decoder's content test
    // answers no for it.
    static bool validate(std::span<const uint8_t> bytes);
    // The next marker code after the read position, leaving the position just after it.
    static int nextMarker(InputBuffer& input);

    // The decode flow: streams the rows of a baseline file while its scan is read, and decodes
    // the file again in full when a second scan or late EXIF or Adobe data turns up.
    Image decodeImage(std::span<const uint8_t> bytes);

    // Parses the whole file and, unless rows were streamed, builds the component planes.
    void read(std::span<const uint8_t> bytes);

    // The ICC profile bytes: the APP2 chunks joined in sequence order, or nothing when there
    // are none, they do not fit together (a gap, a repeat, or disagreeing counts) or the
    // profile is for colours other than the RGB or grey the decoder gives (CMYK).
    std::optional<std::vector<uint8_t>> iccProfile() const;

    DecodeLimits limits;
    InputBuffer input;
    std::optional<JpegJfif> jfif;
    std::optional<JpegAdobe> adobe;
    std::optional<JpegFrame> frame;
    int resetInterval = 0;
    ExifData exif;  // every APP1 "Exif" block, read into one
    JpegQuantizationSlots quantizationTables;
    int frameCount = 0;
    std::vector<std::shared_ptr<const JpegHuffmanTable>> acHuffmanTables;
    std::vector<std::shared_ptr<const JpegHuffmanTable>> dcHuffmanTables;
    std::vector<ComponentData> components;  // one per frame component, in frame order
    bool framePrepared = false;
    int scanCount = 0;
    bool bandingAllowed = false;
    // AC and DC values decoded together with their symbol where both fit the 9-bit lookup; off
    // only in tests, which compare the two paths.
    bool acValueLookup = true;
    // Blocks after the end of a scan's data settled at once rather than walked one by one; off
    // only in tests, which compare the two paths.
    bool settleEmptyData = true;
    // Sequential scans refill their bits wide; off only in tests, which compare the two.
    bool wideRefill = true;
    // A file whose first scan would be streamed and then decoded again in full (another scan or
    // late EXIF or Adobe data follows) is decoded in full from the start; off only in tests,
    // which compare the two paths.
    bool lookAhead = true;
    bool lateMetadata = false;
    std::unique_ptr<JpegImageWriter> bandWriter;

  private:
    struct IccChunk {
        int sequence;
        int count;
        std::span<const uint8_t> bytes;
    };

    void readSegments();
    void readFrame(int marker, InputBuffer& segment);
    void validateFrame(const JpegFrame& f) const;
    void readDQT(InputBuffer& segment);
    void readDHT(InputBuffer& segment);
    void readSOS(InputBuffer& segment);
    void readAppData(int marker, InputBuffer& segment);

    // Whether the first scan, of this many components, is streamed (jpeg_data_stream.cpp).
    bool streamsScan(size_t scanComponentCount) const;
    // The streamed rows' writer finds each component's quantization table and a colour mode.
    bool rowsWritable() const;

    void buildComponentPlanes();
    void buildBlockRow(JpegComponent& component, int blockRow, uint8_t* lines, int64_t stride);
    void startBands();
    void decodeBand(int mcuRow);

    std::vector<IccChunk> iccChunks_;
    std::vector<std::vector<uint8_t>> bandLines_;
    std::array<int32_t, 64> blockWork_{};
};

// How far a component's samples are replicated to the frame's full resolution: 0, 1 (twice) or
// 2 (four times).
int jpegReplicationShift(int samples, int maxSamples);

// Thrown by the SOS reader when a second scan begins after streaming has begun: the file is
// then decoded again in full. A signal, not an error.
struct JpegRestartDecode {};

}  // namespace codec
