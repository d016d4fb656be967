/*
 * Walks the marker segments of a JPEG, keeps their tables, frame header and metadata, and has
 * JpegScan decode each scan into the components' coefficients. A segment is parsed through a
 * bounded view while the shared cursor `input` moves past it; entropy data is read from `input`
 * itself, so the walk resumes where the scan stopped. Order matters: the frame must precede its
 * scans, and a scan takes the Huffman tables read before it. After the walk, read() turns the
 * coefficients into one sample plane per component, unless bandWriter has already received the
 * rows.
 */
#include "formats/jpeg/jpeg_data.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/guard_decode.h"
#include "formats/jpeg/jpeg_image.h"
#include "formats/jpeg/jpeg_markers.h"
#include "formats/jpeg/jpeg_quantize_io.h"
#include "formats/jpeg/jpeg_scan.h"
#include "formats/max_pixels.h"
#include "image/icc_profile.h"
#include "util/image_exception.h"

namespace codec {

const std::array<uint8_t, 80> dctZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
    40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
    29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
    47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

namespace {

using namespace jpeg_marker;

// Digits come out lowest first and are inserted at the front: 0xC3 yields "3", then "c3". The loop
// body runs before the test, so 0 gives "0". Values must not be negative.
std::string hex(int value) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    do {
        s.insert(s.begin(), digits[value & 15]);
        value >>= 4;
    } while (value > 0);
    return s;
}

// True when the segment's bytes from its cursor begin with `prefix` (which may hold a 0 byte).
// Bytes past the end of the data do not match.
bool startsWith(const InputBuffer& segment, std::string_view prefix) {
    if (segment.offset + static_cast<int64_t>(prefix.size()) > segment.listLength()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (segment[static_cast<int64_t>(i)] != static_cast<uint8_t>(prefix[i])) return false;
    }
    return true;
}

// The byte at `index` from the segment's cursor, or 0 past the end of the data.
int byteAt(const InputBuffer& segment, int64_t index) {
    return segment.offset + index < segment.listLength() ? segment[index] : 0;
}

// Any start of frame, SOF0 to SOF15: a file of a frame type that is not decoded is still taken
// as JPEG, so that its decode names the type. C4, C8 and CC are DHT, JPG and DAC.
bool isFrameMarker(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

// A component with 1 sample where the largest has 4 gives 2, and 1 against 2 gives 1. Ratios that
// doubling cannot reach, such as 1:3, also fall through to 1, so validateFrame shifts the count
// back up and compares.
int jpegReplicationShift(int samples, int maxSamples) {
    if (samples == maxSamples) return 0;
    if (samples == 1 && maxSamples == 4) return 2;
    return 1;
}

JpegData::JpegData(const DecodeLimits& limits) : limits(limits) {}
// Defined here because the header only forward-declares JpegImageWriter, and destroying the
// unique_ptr needs the complete type.
JpegData::~JpegData() = default;

// Skips anything up to a 0xFF, then any further 0xFF bytes: 12 FF FF D8 gives D8. When the data
// runs out the result need not be a marker, so callers also compare the offset with the end.
int JpegData::nextMarker(InputBuffer& in) {
    if (in.offset >= in.end) return 0;
    int last = 0;
    for (;;) {
        while (true) {
            // Without a 0xFF before the end, this is merely the last byte read, or 0 if a stuffed
            // zero used up the data.
            if (in.offset >= in.end) return last;
            last = in.readByte();
            if (last == 0xFF) break;
        }
        int candidate = 0xFF;
        while (candidate == 0xFF) {  // fill bytes
            if (in.offset >= in.end) return 0xFF;
            candidate = in.readByte();
        }
        if (candidate != 0) return candidate;
        // A stuffed zero inside entropy-coded data: keep looking.
        if (in.offset >= in.end) return 0;
    }
}

bool JpegData::validate(std::span<const uint8_t> bytes) {
    InputBuffer in(bytes, true);
    // Tested on the raw bytes because nextMarker would skip anything in front of the first marker.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    if (nextMarker(in) != kSOI) return false;
    bool hasFrame = false;
    bool hasScan = false;
    int marker = nextMarker(in);
    while (marker != kEOI) {
        if (in.offset >= in.end) break;
        const int length = static_cast<int>(in.readUint16());
        if (length < 2) break;
        // The length counts its own two bytes, so length - 2 remain.
        in.skip(length - 2);
        if (isFrameMarker(marker)) hasFrame = true;
        if (marker == kSOS) {
            // Stops at the first scan behind a frame, without walking its entropy data. A scan
            // ahead of the frame still counts if a frame turns up later, although readSOS refuses
            // that order.
            if (hasFrame) return true;
            hasScan = true;
        }
        marker = nextMarker(in);
    }
    return hasFrame && hasScan;
}

void JpegData::read(std::span<const uint8_t> bytes) {
    input = InputBuffer(bytes, true);
    readSegments();
    // readFrame already throws on a second frame, so this catches a file with none.
    if (frameCount != 1) throw ImageException("Only single frame JPEGs supported");
    if (bandWriter) return;  // the rows are written already
    // Without any scan, readSOS never prepared the frame; doing it here gives buildComponentPlanes
    // coefficients to read.
    if (!framePrepared) {
        framePrepared = true;
        frame->prepare(false);
    }
    buildComponentPlanes();
}

void JpegData::readSegments() {
    scanCount = 0;
    if (nextMarker(input) != kSOI) throw ImageException("Start Of Image marker not found.");
    for (;;) {
        const int marker = nextMarker(input);
        if (marker == kEOI) return;
        if (input.offset >= input.end) return;  // a file cut short keeps what was read
        // These markers stand alone: reading a length here would swallow two bytes of whatever
        // follows.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == kTEM) continue;
        const int length = static_cast<int>(input.readUint16());
        if (length < 2) throw ImageException("Invalid Block");
        // Reads stop at the segment's declared end, never in the next segment.
        InputBuffer segment = input.readBounded(length - 2);
        // Baseline, extended sequential and progressive Huffman frames are decoded; the next
        // branch refuses the other frame types by name.
        if (marker >= 0xC0 && marker <= 0xC2) {
            readFrame(marker, segment);
        } else if (marker == 0xC3 || (marker >= 0xC5 && marker <= 0xCB) ||
                   (marker >= 0xCD && marker <= 0xCF)) {
            throw ImageException("Unhandled frame type " + hex(marker));
        } else if (marker == kDHT) {
            readDHT(segment);
        } else if (marker == kSOS) {
            // The segment holds only the scan header. The entropy data follows it in `input`,
            // which the scan moves forward.
            readSOS(segment);
        } else if (marker == kDQT) {
            readDQT(segment);
        } else if (marker == kDRI) {
            resetInterval = static_cast<int>(segment.readUint16());
        } else if ((marker >= 0xE0 && marker <= 0xEF) || marker == kCOM) {
            readAppData(marker, segment);
        } else {
            // A marker inside a segment's length: resynchronise on the marker just behind the
            // skipped bytes when there is one.
            const int64_t pos = input.offset;
            const auto data = input.bytes();
            // With FF DA as the first two of the last three skipped bytes, the cursor goes back
            // onto the FF and the next round reads DA. The step cannot return to the marker just
            // handled: the length is at least 2 and a marker code is not 0xFF, so the walk moves
            // forward.
            if (pos >= 3 && data[pos - 3] == 0xFF && data[pos - 2] >= 0xC0 &&
                data[pos - 2] <= 0xFE) {
                input.offset -= 3;
            } else {
                throw ImageException("Unknown JPEG marker " + hex(marker));
            }
        }
    }
}

// Fills a local frame and stores it only after every check, so a rejected header leaves `frame`
// empty.
void JpegData::readFrame(int marker, InputBuffer& segment) {
    if (frame) throw ImageException("Duplicate JPG frame data found.");
    JpegFrame f;
    f.progressive = marker == 0xC2;
    f.precision = segment.readByte();
    f.scanLines = static_cast<int>(segment.readUint16());
    f.samplesPerLine = static_cast<int>(segment.readUint16());
    const int count = segment.readByte();
    std::vector<int> ids;
    bool duplicate = false;
    int duplicateId = 0;
    for (int i = 0; i < count; ++i) {
        JpegComponent c;
        c.id = segment.readByte();
        const int sampling = segment.readByte();
        // Two 4-bit factors share the byte: 0x21 means 2 horizontally and 1 vertically.
        c.hSamples = sampling >> 4;
        c.vSamples = sampling & 15;
        c.quantizationTableIndex = segment.readByte();
        // Points into this JpegData, which can be neither copied nor moved, so the address holds
        // as long as the frame does.
        c.quantizationTables = &quantizationTables;
        if (std::find(ids.begin(), ids.end(), c.id) != ids.end()) {
            if (!duplicate) duplicateId = c.id;
            duplicate = true;
        } else {
            ids.push_back(c.id);
        }
        f.components.push_back(std::move(c));
    }
    // Runs before the duplicate id is reported, so a header with both kinds of fault fails with
    // the message from here.
    validateFrame(f);
    if (duplicate) {
        throw ImageException("Duplicate JPEG component id " + std::to_string(duplicateId));
    }
    frame = std::move(f);
    ++frameCount;
}

void JpegData::validateFrame(const JpegFrame& f) const {
    const int64_t width = f.samplesPerLine;
    const int64_t height = f.scanLines;
    // Comes before prepare() and the planes, whose memory grows with these dimensions.
    checkPixels(width, height, limits.maxPixels, false, "JPEG");
    // Counts distinct ids only: components 1, 2, 3, 3, 3 count as three and pass, leaving the
    // repeat to readFrame's own error.
    std::vector<int> ids;
    for (const auto& c : f.components) {
        if (std::find(ids.begin(), ids.end(), c.id) == ids.end()) ids.push_back(c.id);
    }
    if (ids.empty() || ids.size() > 4) {
        throw ImageException("Unsupported number of JPEG components: " +
                             std::to_string(ids.size()));
    }
    int maxH = 1;
    int maxV = 1;
    for (const auto& c : f.components) {
        if (c.hSamples < 1 || c.hSamples > 4 || c.vSamples < 1 || c.vSamples > 4) {
            throw ImageException("Invalid JPEG sampling factor");
        }
        maxH = std::max(maxH, c.hSamples);
        maxV = std::max(maxV, c.vSamples);
    }
    // Samples are 8-bit throughout; other precisions would decode to wrong pixels.
    if (f.precision != 8) {
        throw ImageException("Unsupported JPEG sample precision " + std::to_string(f.precision));
    }
    // Chroma is replicated by 1, 2 or 4; any other ratio (1:3, 2:3, 3:4) cannot be expressed.
    for (const auto& c : f.components) {
        // Shifting back must give the maximum exactly: 1 of 4 gives 1 << 2 = 4 and passes, while 2
        // of 3 gives 2 << 1 = 4 and 3 of 4 gives 3 << 1 = 6, and both are refused.
        if (c.hSamples << jpegReplicationShift(c.hSamples, maxH) != maxH ||
            c.vSamples << jpegReplicationShift(c.vSamples, maxV) != maxV) {
            throw ImageException("Unsupported JPEG sampling factors");
        }
    }
}

// One segment may hold several tables back to back, so the loop runs until its end. Precision 0
// means one byte per value; any other precision is read as two.
void JpegData::readDQT(InputBuffer& segment) {
    while (segment.offset < segment.end) {
        const int b = segment.readByte();
        const int precision = b >> 4;
        const int slot = b & 15;
        if (slot > 3) throw ImageException("Invalid number of quantization tables");
        // A table cut short by its segment must not take values from the bytes after it.
        if (segment.length() < (precision == 0 ? 64 : 128)) {
            throw ImageException("Truncated JPEG quantization table");
        }
        auto& table = quantizationTables[static_cast<size_t>(slot)];
        if (!table) table.emplace().fill(0);
        // Values arrive in zig-zag order and are stored row by row: the third one, i = 2, goes to
        // index 8, the start of the second row.
        for (int i = 0; i < 64; ++i) {
            const uint32_t v = precision == 0 ? segment.readByte() : segment.readUint16();
            (*table)[dctZigZag[static_cast<size_t>(i)]] = static_cast<int16_t>(v);
        }
    }
}

// Reads tables until the segment ends; each is a class and slot byte, 16 counts of codes per code
// length, then as many values as the counts add up to, at most 16 * 255 = 4080.
void JpegData::readDHT(InputBuffer& segment) {
    while (segment.offset < segment.end) {
        const int b = segment.readByte();
        const bool ac = (b & 0x10) != 0;
        // 0x11 is AC slot 1 and 0x01 is DC slot 1. Higher bits stay in the number, so 0x21 becomes
        // DC slot 33, which no scan can name because its selectors have 4 bits.
        const size_t slot = static_cast<size_t>(ac ? b - 16 : b);
        std::array<uint8_t, 16> counts{};
        size_t total = 0;
        for (auto& n : counts) {
            n = segment.readByte();
            total += n;
        }
        const auto values = segment.toUint8List(static_cast<int64_t>(total));
        segment.skip(static_cast<int64_t>(total));
        auto table = buildHuffmanTable(counts, values, acValueLookup);
        auto& list = ac ? acHuffmanTables : dcHuffmanTables;
        // Slots passed over by the growth hold null pointers until a table is read for them.
        if (list.size() <= slot) list.resize(slot + 1);
        // Only the list's pointer changes: a component that took the earlier table shares its
        // ownership and keeps it until a later scan header assigns another.
        list[slot] = std::move(table);
    }
}

void JpegData::readSOS(InputBuffer& segment) {
    // The count includes the current scan, so a limit of 1 rejects the second one. A limit below 1
    // turns the check off.
    if (++scanCount > limits.maxScans && limits.maxScans >= 1)
        throw ImageException("Too many JPEG scans");
    const int count = segment.readByte();
    if (count < 1 || count > 4) throw ImageException("Invalid SOS block");
    if (!frame) throw invalidImageData("Scan before the frame header");
    std::vector<JpegComponent*> scanComponents;
    for (int i = 0; i < count; ++i) {
        const int id = segment.readByte();
        const int tables = segment.readByte();
        JpegComponent* c = frame->component(id);
        if (!c) throw ImageException("Invalid Component in SOS block");
        // The high 4 bits select the DC table and the low 4 the AC table: 0x10 is DC slot 1 with
        // AC slot 0.
        const size_t dc = static_cast<size_t>(tables >> 4);
        const size_t ac = static_cast<size_t>(tables & 15);
        // A slot beyond the tables read keeps the tree of an earlier scan.
        if (dc < dcHuffmanTables.size()) c->huffmanTableDC = dcHuffmanTables[dc];
        if (ac < acHuffmanTables.size()) c->huffmanTableAC = acHuffmanTables[ac];
        scanComponents.push_back(c);
    }
    const int spectralStart = segment.readByte();
    const int spectralEnd = segment.readByte();
    const int approximation = segment.readByte();
    const int successiveHigh = approximation >> 4;
    const int successiveLow = approximation & 15;
    // Progressive positions index the zig-zag table and the refinement bit is shifted by Al.
    if (frame->progressive &&
        (spectralEnd > 63 || spectralStart > spectralEnd || successiveLow > 13)) {
        throw ImageException("Invalid SOS block");
    }
    // Streaming holds one MCU row of coefficients at a time, so a further scan has nothing left to
    // add to. decodeImage catches this and starts over; a malformed header has already failed with
    // its own error above.
    if (bandWriter) throw JpegRestartDecode{};
    // Only the first scan chooses between streaming and full storage, because prepare() sizes the
    // coefficients for that choice. startBands() then sets bandWriter, which the lines below and
    // later segments test.
    if (!framePrepared) {
        framePrepared = true;
        const bool stream = streamsScan(scanComponents.size());
        frame->prepare(stream);
        if (stream) startBands();
    }
    JpegScan scan(input, *frame, std::move(scanComponents), resetInterval, spectralStart,
                  spectralEnd, successiveHigh, successiveLow);
    scan.settleEmptyData = settleEmptyData;
    scan.wideRefill = wideRefill;
    // Hands over each finished MCU row while the scan runs. decodeBand writes its pixels and
    // zeroes the coefficients, which the next row reuses.
    if (bandWriter) scan.onRowDone = [this](int mcuRow) { decodeBand(mcuRow); };
    scan.decode();
}

void JpegData::readAppData(int marker, InputBuffer& segment) {
    // Rows already written did not take this segment into account, so decodeImage drops them and
    // decodes again. Any APP1 or APP14 counts, whatever its identifier.
    if (bandWriter && (marker == kAPP1 || marker == kAPP14)) lateMetadata = true;
    if (marker == 0xE0) {
        if (startsWith(segment, std::string_view("JFIF\0", 5))) {
            jfif = JpegJfif{byteAt(segment, 12), byteAt(segment, 13)};
        }
    } else if (marker == kAPP1) {
        if (startsWith(segment, std::string_view("Exif\0\0", 6))) {
            InputBuffer block = InputBuffer::from(segment, 6);
            exif.read(block, limits.exif);
        }
    } else if (marker == 0xE2) {
        if (startsWith(segment, std::string_view("ICC_PROFILE\0", 12))) {
            // The 12-byte identifier is followed by the sequence number and the chunk count, so
            // data starts at 14. The numberless entry's count of 0 makes iccProfile() reject the
            // whole set.
            if (segment.length() < 14) {
                iccChunks_.push_back({0, 0, {}});  // a chunk without its numbers fits nowhere
            } else {
                const InputBuffer data = InputBuffer::from(segment, 14);
                // The chunk keeps a span, not a copy, so the bytes behind it must outlive the call
                // to iccProfile().
                iccChunks_.push_back({segment[12], segment[13], data.toUint8List()});
            }
        }
    } else if (marker == kAPP14) {
        if (startsWith(segment, std::string_view("Adobe\0", 6))) {
            adobe = JpegAdobe{byteAt(segment, 11)};
        }
    }
}

// Takes the count from the first chunk and requires that many chunks, each agreeing on it. They
// may come in any order: sequence numbers start at 1, and number n goes to place n - 1.
std::optional<std::vector<uint8_t>> JpegData::iccProfile() const {
    if (iccChunks_.empty()) return std::nullopt;
    const int count = iccChunks_.front().count;
    if (count < 1 || iccChunks_.size() != static_cast<size_t>(count)) return std::nullopt;
    std::vector<const IccChunk*> ordered(static_cast<size_t>(count), nullptr);
    for (const auto& chunk : iccChunks_) {
        if (chunk.count != count || chunk.sequence < 1 || chunk.sequence > count)
            return std::nullopt;
        auto& place = ordered[static_cast<size_t>(chunk.sequence - 1)];
        // With exactly `count` chunks, all numbered 1 to `count` and none repeated, every place is
        // filled, so the loop below meets no null pointer.
        if (place) return std::nullopt;
        place = &chunk;
    }
    std::vector<uint8_t> profile;
    for (const IccChunk* chunk : ordered) {
        profile.insert(profile.end(), chunk->bytes.begin(), chunk->bytes.end());
    }
    // The pixels come out as RGB whatever the file's colours: a CMYK profile stays behind.
    if (!iccProfileSuitsRgbOrGrey(profile)) return std::nullopt;
    return profile;
}

// `blockRow` counts within the stored coefficients: over the whole component in full mode, but
// within the current MCU row while streaming. All calls share blockWork_ as scratch space, so they
// must not overlap on one JpegData.
void JpegData::buildBlockRow(JpegComponent& component, int blockRow, uint8_t* lines,
                             int64_t stride) {
    const JpegQuantizationTable* table = component.quantizationTable();
    // Checked only now because a table may still arrive after the frame header that refers to it.
    if (!table) throw invalidImageData("Quantization table not defined");
    // Rows are spaced by the MCU grid's width, though only the blocks covering the component are
    // transformed. With 4 blocks stored and 3 needed, row 2 starts at 2 * 4 * 64 = 512 and the
    // fourth block is left out.
    const int16_t* coefficients =
        component.coefficients.data() +
        static_cast<size_t>(blockRow) * static_cast<size_t>(component.blocksPerLineForMcu) * 64;
    quantizeAndInverseRow(table->data(), coefficients, component.blocksPerLine, lines, stride,
                          blockWork_.data());
}

// Uses up the coefficients: each component's store is freed before the next plane is allocated, so
// the planes can be built only once per parse.
void JpegData::buildComponentPlanes() {
    components.clear();
    for (auto& component : frame->components) {
        // A fill deferred by a scan that ran out of data must reach the coefficients before they
        // are read, or those blocks would keep old DC values.
        component.settleDc();
        ComponentData plane;
        plane.stride = int64_t{component.blocksPerLine} * 8;
        plane.lineCount = component.blocksPerColumn * 8;
        plane.storage.resize(static_cast<size_t>(plane.stride * plane.lineCount));
        plane.lines = plane.storage.data();
        for (int r = 0; r < component.blocksPerColumn; ++r) {
            // A block row is 8 lines high: with 3 blocks per line the stride is 24, and block row
            // 2 starts at byte 2 * 8 * 24 = 384.
            buildBlockRow(component, r, plane.lines + int64_t{r} * 8 * plane.stride, plane.stride);
        }
        // Released once the plane exists.
        decltype(component.coefficients)().swap(component.coefficients);
        plane.hShift = jpegReplicationShift(component.hSamples, frame->maxHSamples);
        plane.vShift = jpegReplicationShift(component.vSamples, frame->maxVSamples);
        // `lines` points into `storage`, so this relies on the move keeping the buffer at its
        // address, as moving a vector does.
        components.push_back(std::move(plane));
    }
}

}  // namespace codec
