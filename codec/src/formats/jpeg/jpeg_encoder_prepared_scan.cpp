#include "formats/jpeg/jpeg_encoder_prepared_scan.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <limits>

#include "formats/jpeg/jpeg_encoder_dct.h"
#include "formats/jpeg/jpeg_encoder_file.h"
#include "formats/jpeg/jpeg_encoder_huffman.h"
#include "formats/jpeg/jpeg_encoder_packed_block.h"
#include "formats/jpeg/jpeg_encoder_step_blocks.h"
#include "formats/jpeg/jpeg_encoder_steps.h"
#include "formats/jpeg/jpeg_encoder_stuffing.h"
#include "util/huge_pages.h"
#include "util/thread_pool.h"
#include "util/uninitialised_allocator.h"

namespace codec {

namespace {

// Parts of whole block rows, at least kJpegMinRowsPerPart each.
int partCount(int blocksY, int threads) {
    return std::max(1, std::min(threads, blocksY / kJpegMinRowsPerPart));
}

int partBegin(int part, int parts, int blocksY) {
    return static_cast<int>(static_cast<int64_t>(blocksY) * part / parts);
}

}  // namespace

int jpegEncoderThreads() {
    return sharedThreadCount();
}

int JpegPreparedScan::reusableBlockRows(int height, std::span<uint8_t> rowStorage,
                                        size_t rowStride) const {
    const size_t rowBytes = static_cast<size_t>(blocksX_) * 192 * sizeof(int16_t);
    if (rowStorage.empty() || rowStride == 0) return 0;
    const int reused = static_cast<int>(std::min<size_t>(blocksY_, rowStorage.size() / rowBytes));
    // Steps are written a batch of rows of blocks at a time, once the batch's pixel rows are
    // read: the steps of rows [split, r) must end within the first 8r pixel rows.
    const int split = blocksY_ - reused;
    for (int r = split + 1; r <= blocksY_; ++r) {
        const size_t read = static_cast<size_t>(std::min(8 * r, height)) * rowStride;
        if (static_cast<size_t>(r - split) * rowBytes > std::min(read, rowStorage.size())) return 0;
    }
    return reused;
}

JpegPreparedScan::JpegPreparedScan(JpegPixelRows& rows, int64_t coefficientPixelLimit, int threads,
                                   std::span<uint8_t> rowStorage, size_t rowStride) {
    stride_ = jpegPaddedWidth(rows.width);
    blocksX_ = stride_ / 8;
    blocksY_ = (rows.height + 7) / 8;
    blocks_ = static_cast<size_t>(blocksX_) * blocksY_;
    chooseStorage(rows.height, coefficientPixelLimit, rowStorage, rowStride);
    if (keepsSteps_) {
        transformToSteps(rows, threads);
    } else {
        for (int by = 0; by < blocksY_; ++by) {
            readJpegStrip(rows, by, rgbYuv().data(), rows.width, stride_,
                          samples_.get() + by * stripSamples());
        }
    }
}

void JpegPreparedScan::chooseStorage(int height, int64_t coefficientPixelLimit,
                                     std::span<uint8_t> rowStorage, size_t rowStride) {
    // Escapes are found by 32-bit indices among the steps. Above the limit, steps are kept only
    // when the row storage holds so many of them that the rest take about the memory of the
    // samples (a moved-in RGB image holds half of them).
    const int reusable = reusableBlockRows(height, rowStorage, rowStride);
    const size_t newStepBytes =
        static_cast<size_t>(blocksY_ - reusable) * blocksX_ * 192 * sizeof(int16_t);
    const size_t sampleBytes = blocks_ * 192;
    const bool fits = static_cast<int64_t>(blocks_) * 64 <= coefficientPixelLimit ||
                      8 * newStepBytes <= 9 * sampleBytes;
    if (!fits || blocks_ * 192 > std::numeric_limits<uint32_t>::max()) {
        samples_.reset(static_cast<int8_t*>(allocateHugePageBlock(sampleBytes)));
        return;
    }
    keepsSteps_ = true;
    splitRow_ = blocksY_ - reusable;
    if (splitRow_ < blocksY_) reused_ = reinterpret_cast<int16_t*>(rowStorage.data());
    steps_.reset(static_cast<int16_t*>(
        allocateHugePageBlock(static_cast<size_t>(splitRow_) * blocksX_ * 192 * sizeof(int16_t))));
    escapedBlocks_.assign((blocks_ + 63) / 64, 0);
}

void JpegPreparedScan::transformToSteps(JpegPixelRows& rows, int threads) {
    // Reading pixels is sequential (a row source serves one row at a time), so rows of blocks
    // are read a batch at a time and each batch is transformed in parts on the pool. A batch is
    // small beside the steps (8 rows of blocks a part), as it is held with them; on one thread
    // it is one row of blocks, whose samples are still in the cache when transformed.
    constexpr int kRowsPerPart = 8;
    const int parts = std::max(1, threads);
    const int batchRows = std::min(blocksY_, parts == 1 ? 1 : parts * kRowsPerPart);
    const size_t strip = stripSamples();
    // Every row of it is written before it is read.
    std::vector<int8_t, UninitialisedAllocator<int8_t>> batch(static_cast<size_t>(batchRows) *
                                                              strip);
    std::vector<FoundEscapes> found(static_cast<size_t>(parts));
    for (int first = 0; first < blocksY_; first += batchRows) {
        const int count = std::min(batchRows, blocksY_ - first);
        for (int r = 0; r < count; ++r) {
            readJpegStrip(rows, first + r, rgbYuv().data(), rows.width, stride_,
                          batch.data() + r * strip);
        }
        const int batchParts = std::max(1, std::min(parts, count / kRowsPerPart));
        ThreadPool::shared().run(batchParts, [&](int part) {
            transformRows(batch.data(), first, partBegin(part, batchParts, count),
                          partBegin(part + 1, batchParts, count), found[static_cast<size_t>(part)]);
        });
        // Parts cover rising rows: joined in order, the escapes stay sorted by index.
        for (FoundEscapes& f : found) {
            escapes_.insert(escapes_.end(), f.escapes.begin(), f.escapes.end());
            for (const size_t block : f.blocks) {
                escapedBlocks_[block / 64] |= uint64_t{1} << (block % 64);
            }
            f.escapes.clear();
            f.blocks.clear();
        }
    }
}

void JpegPreparedScan::transformRows(const int8_t* batch, int first, int begin, int end,
                                     FoundEscapes& found) {
    for (int r = begin; r < end; ++r) {
        const int8_t* planes = batch + r * stripSamples();
        size_t block = static_cast<size_t>(first + r) * blocksX_;
        int16_t* h = rowSteps(first + r);
        for (int bx = 0; bx < blocksX_; ++bx, ++block) {
            bool escaped = false;
            for (int c = 0; c < 3; ++c, h += 64) {
                const size_t at = block * 192 + static_cast<size_t>(64 * c);
                escaped |= transformToJpegSteps(planes + c * 8 * stride_ + bx * 8, stride_, h,
                                                static_cast<uint32_t>(at), found.escapes);
            }
            if (escaped) found.blocks.push_back(block);
        }
    }
}

void JpegPreparedScan::quantizeSteps(size_t block, const JpegScanTables& tables,
                                     const JpegStepTable& steps, int32_t zigzag[3][64],
                                     uint64_t nonZero[3]) const {
    const int16_t* h = rowSteps(static_cast<int>(block / blocksX_)) + block % blocksX_ * 192;
    for (int c = 0; c < 3; ++c) {
        const int cls = c == 0 ? 0 : 1;
        nonZero[c] = quantizeJpegSteps(h + 64 * c, steps.offsets[cls].data(),
                                       steps.factors[cls].data(), zigzag[c]);
    }
    if ((escapedBlocks_[block / 64] >> (block % 64) & 1) == 0) return;
    const uint32_t first = static_cast<uint32_t>(block * 192);
    // At most 192 escapes belong to this block, from the first at or after its index.
    const size_t from = static_cast<size_t>(
        std::lower_bound(escapes_.begin(), escapes_.end(), first,
                         [](const JpegStepEscape& e, uint32_t index) { return e.index < index; }) -
        escapes_.begin());
    const JpegStepEscape* begin = escapes_.data() + from;
    const JpegStepEscape* end = begin;
    const JpegStepEscape* const last = escapes_.data() + escapes_.size();
    while (end != last && end->index < first + 192) ++end;
    for (int c = 0; c < 3; ++c) {
        applyJpegEscapes(begin, end, first + 64 * c,
                         c == 0 ? tables.yDivisors.data() : tables.uvDivisors.data(), zigzag[c],
                         nonZero[c]);
    }
}

template <typename Stop>
bool JpegPreparedScan::codeRows(JpegPackedBits& bits, int begin, int end,
                                const JpegScanTables& tables, const JpegStepTable& steps,
                                int32_t predictors[3], Stop&& stop) const {
    const size_t rowBytes = static_cast<size_t>(blocksX_) * 3 * kJpegMaxBlockBytes;
    if (keepsSteps_) {
        const JpegStepCoding coding{
            &steps, {tables.ydc, tables.uvdc, tables.uvdc}, {tables.yac, tables.uvac, tables.uvac}};
        for (int by = begin; by < end; ++by) {
            bits.reserve(rowBytes);
            const size_t first = static_cast<size_t>(by) * blocksX_;
            const size_t last = first + blocksX_;
            const int16_t* row = rowSteps(by);
            // A row with escapes is coded in one run as well when the stand-ins of its escaped
            // coefficients fit in steps, else around its escaped blocks (values of transforms of
            // 8-bit samples stay far within the steps' range, so this is for other values).
            if (nextEscapedBlock(first, last) == last) {
                encodeJpegStepBlocks(bits, row, blocksX_, coding, predictors);
            } else if (!codeRowWithEscapeSteps(bits, by, tables, coding, predictors)) {
                codeRowAroundEscapes(bits, by, tables, coding, predictors);
            }
            if (stop(by + 1)) return false;
        }
    } else {
        const JpegStepCoding coding = jpegStripCoding(tables);
        for (int by = begin; by < end; ++by) {
            codeJpegStrip(bits, samples_.get() + by * stripSamples(), stride_, blocksX_, tables,
                          coding, predictors);
            if (stop(by + 1)) return false;
        }
    }
    return true;
}

void JpegPreparedScan::codeRowAroundEscapes(JpegPackedBits& bits, int blockRow,
                                            const JpegScanTables& tables,
                                            const JpegStepCoding& coding,
                                            int32_t predictors[3]) const {
    const size_t first = static_cast<size_t>(blockRow) * blocksX_;
    const size_t last = first + blocksX_;
    const int16_t* row = rowSteps(blockRow);
    for (size_t block = first; block < last;) {
        // The blocks up to the next one with an escape are coded together.
        const size_t escaped = nextEscapedBlock(block, last);
        encodeJpegStepBlocks(bits, row + (block - first) * 192, escaped - block, coding,
                             predictors);
        if (escaped == last) break;
        alignas(32) int32_t zigzag[3][64];
        uint64_t nonZero[3];
        quantizeSteps(escaped, tables, *coding.steps, zigzag, nonZero);
        JpegPackedBits::Cursor cursor(bits);
        for (int c = 0; c < 3; ++c) {
            encodeJpegValueBlock(cursor, zigzag[c], nonZero[c], predictors[c], *coding.dc[c],
                                 *coding.ac[c]);
        }
        cursor.close();
        block = escaped + 1;
    }
}

bool JpegPreparedScan::codeRowWithEscapeSteps(JpegPackedBits& bits, int blockRow,
                                              const JpegScanTables& tables,
                                              const JpegStepCoding& coding,
                                              int32_t predictors[3]) const {
    const auto first = static_cast<uint32_t>(static_cast<size_t>(blockRow) * blocksX_ * 192);
    const auto last = static_cast<uint32_t>(first + static_cast<size_t>(blocksX_) * 192);
    auto byIndex = [](const JpegStepEscape& e, uint32_t index) { return e.index < index; };
    const JpegStepEscape* begin =
        std::lower_bound(escapes_.data(), escapes_.data() + escapes_.size(), first, byIndex);
    const JpegStepEscape* end =
        std::lower_bound(begin, escapes_.data() + escapes_.size(), last, byIndex);
    auto stepOf = [&](const JpegStepEscape& e, int16_t& step) {
        const uint32_t k = e.index % 64;
        const bool luma = e.index % 192 < 64;
        return jpegEscapeStep(e.value, (luma ? tables.yDivisors : tables.uvDivisors)[k],
                              (luma ? tables.yQuant : tables.uvQuant)[k],
                              coding.steps->offsets[luma ? 0 : 1][k], step);
    };
    int16_t step;
    for (const JpegStepEscape* e = begin; e != end; ++e) {
        if (!stepOf(*e, step)) return false;
    }
    // The row's storage holds the stand-ins only while it is coded; the escapes are marked again
    // however the coding ends.
    int16_t* row = rowSteps(blockRow);
    struct Marks {
        int16_t* row;
        uint32_t first;
        const JpegStepEscape* begin;
        const JpegStepEscape* end;
        ~Marks() {
            for (const JpegStepEscape* e = begin; e != end; ++e)
                row[e->index - first] = kJpegStepEscape;
        }
    } marks{row, first, begin, end};
    for (const JpegStepEscape* e = begin; e != end; ++e) {
        stepOf(*e, step);
        row[e->index - first] = step;
    }
    encodeJpegStepBlocks(bits, row, static_cast<size_t>(blocksX_), coding, predictors);
    return true;
}

size_t JpegPreparedScan::nextEscapedBlock(size_t from, size_t end) const {
    size_t word = from / 64;
    uint64_t bits = escapedBlocks_[word] & (~uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++word * 64 >= end) return end;
        bits = escapedBlocks_[word];
    }
    return std::min(end, word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
}

void JpegPreparedScan::predictorsBefore(int blockRow, const JpegScanTables& tables,
                                        const JpegStepTable& steps, int32_t predictors[3]) const {
    predictors[0] = predictors[1] = predictors[2] = 0;
    if (blockRow == 0) return;
    // The DC values of the three blocks at the end of the previous row of blocks.
    const size_t block = static_cast<size_t>(blockRow) * blocksX_ - 1;
    if (keepsSteps_) {
        alignas(32) int32_t zigzag[3][64];
        uint64_t nonZero[3];
        quantizeSteps(block, tables, steps, zigzag, nonZero);
        for (int c = 0; c < 3; ++c) predictors[c] = zigzag[c][0];
        return;
    }
    alignas(32) float coefficients[64];
    alignas(32) int32_t zigzag[64];
    const int8_t* planes = samples_.get() + static_cast<size_t>(blockRow - 1) * 24 * stride_;
    for (int c = 0; c < 3; ++c) {
        forwardDctBlock(planes + c * 8 * stride_ + (blocksX_ - 1) * 8, stride_, coefficients);
        quantizeBlock(coefficients, c == 0 ? tables.yDivisors.data() : tables.uvDivisors.data(),
                      zigzag);
        predictors[c] = zigzag[0];
    }
}

namespace {

// The fewest bits that each part of a block's code takes with one component's tables (0 where
// a table has no such code): its DC code with its value bits; each AC value that is not 0,
// with its value bits (runs of 16 zeros only add to it); and the end of a block whose step at
// position 63 quantises to 0, which is its end of block, or the code of a value there that only
// an escape holds.
struct FewestBlockBits {
    uint32_t dc = 0;
    uint32_t value = 0;
    uint32_t end = 0;
};

FewestBlockBits fewestBlockBits(const HuffmanTable& dc, const HuffmanTable& ac) {
    auto fewest = [](const HuffmanTable& table, int firstSize) {
        uint32_t least = 0;
        for (int symbol = 0; symbol < 256; ++symbol) {
            const uint32_t entry = table.valued[static_cast<size_t>(symbol)];
            if (entry == 0 || (symbol & 15) < firstSize) continue;
            if (least == 0 || entry >> 27 < least) least = entry >> 27;
        }
        return least;
    };
    FewestBlockBits f;
    f.dc = fewest(dc, 0);
    f.value = fewest(ac, 1);
    f.end = std::min(ac.valued[0] >> 27, f.value);
    return f;
}

}  // namespace

std::vector<uint64_t> JpegPreparedScan::fewestBitsFrom(int from, int end,
                                                       const JpegScanTables& tables,
                                                       const JpegStepTable& steps) const {
    const FewestBlockBits fewest[3] = {fewestBlockBits(*tables.ydc, *tables.yac),
                                       fewestBlockBits(*tables.uvdc, *tables.uvac),
                                       fewestBlockBits(*tables.uvdc, *tables.uvac)};
    const int16_t* const limits[3] = {steps.limits[0].data(), steps.limits[1].data(),
                                      steps.limits[1].data()};
    // The masks count the AC values that are not 0 except escaped ones, which only add codes.
    std::vector<uint64_t> rest(static_cast<size_t>(end - from) + 1, 0);
    constexpr size_t kChunk = 64;
    uint64_t masks[3 * kChunk];
    for (int by = from; by < end; ++by) {
        const int16_t* row = rowSteps(by);
        uint64_t bits = 0;
        for (size_t first = 0; first < static_cast<size_t>(blocksX_); first += kChunk) {
            const size_t n = std::min(kChunk, static_cast<size_t>(blocksX_) - first);
            jpegStepsNonZeroBlocks(row + 192 * first, n, limits, masks);
            for (size_t i = 0; i < 3 * n; ++i) {
                const FewestBlockBits& f = fewest[i % 3];
                bits += f.dc + static_cast<uint64_t>(std::popcount(masks[i])) * f.value +
                        (masks[i] >> 63 != 0 ? 0 : f.end);
            }
        }
        rest[static_cast<size_t>(by - from)] = bits;
    }
    for (int r = end - 1; r >= from; --r) {
        rest[static_cast<size_t>(r - from)] += rest[static_cast<size_t>(r - from) + 1];
    }
    return rest;
}

// A probe on course to pass its budget also bounds the rows still to code from their steps (a
// pass over their masks, far cheaper than coding them) and stops as soon as the bytes so far and
// that bound pass the budget. On the pool, every part bounds its own rows, and the bytes and
// bounds of all parts are added up: each part publishes its bound on the rows it has still to
// code before it counts the bytes of the row it has just coded, so that no row is ever counted
// twice.
struct JpegPreparedScan::Budget {
    Budget(size_t bytes, int parts) : bytes(bytes), restBits(static_cast<size_t>(parts)) {}

    size_t bytes;
    std::atomic<size_t> written{0};
    std::atomic<int> rowsDone{0};
    std::atomic<bool> stopped{false};
    std::vector<std::atomic<uint64_t>> restBits;  // zero
};

// One part's check after each row it codes: whether the coding has passed its budget, which
// stops every part.
class JpegPreparedScan::PartStop {
  public:
    PartStop(const JpegPreparedScan& scan, Budget& budget, const JpegPackedBits& bits, int part,
             int begin, int end, const JpegScanTables& tables, const JpegStepTable& steps)
        : scan_(scan),
          budget_(budget),
          bits_(bits),
          part_(part),
          begin_(begin),
          end_(end),
          tables_(tables),
          steps_(steps) {}

    // After the rows up to `next`.
    bool operator()(int next) {
        if (budget_.stopped.load(std::memory_order_relaxed)) return true;
        std::atomic<uint64_t>& restBits = budget_.restBits[static_cast<size_t>(part_)];
        if (!rest_.empty()) restBits.store(rest_[static_cast<size_t>(next - restFrom_)]);
        const size_t now = bits_.length();
        const size_t total = budget_.written.fetch_add(now - counted_) + now - counted_;
        counted_ = now;
        const int done = budget_.rowsDone.fetch_add(1) + 1;
        bool pass = total > budget_.bytes;
        if (!pass && scan_.keepsSteps_ && next < end_) {
            if (rest_.empty()) {
                const bool early = next - begin_ < std::max(1, (end_ - begin_) / 16);
                if (!early && static_cast<double>(total) * scan_.blocksY_ >
                                  1.125 * static_cast<double>(budget_.bytes) * done) {
                    restFrom_ = next;
                    rest_ = scan_.fewestBitsFrom(next, end_, tables_, steps_);
                    restBits.store(rest_[0]);
                }
            }
            if (!rest_.empty()) {
                uint64_t bound = 0;
                for (const auto& r : budget_.restBits) bound += r.load();
                pass = total + bound / 8 > budget_.bytes;
            }
        }
        if (pass) budget_.stopped.store(true, std::memory_order_relaxed);
        return pass;
    }

  private:
    const JpegPreparedScan& scan_;
    Budget& budget_;
    const JpegPackedBits& bits_;
    int part_;
    int begin_;
    int end_;
    const JpegScanTables& tables_;
    const JpegStepTable& steps_;
    std::vector<uint64_t> rest_;
    int restFrom_ = 0;
    size_t counted_ = 0;
};

bool JpegPreparedScan::codePart(JpegPackedBits& bits, int part, int parts, const int32_t start[3],
                                const JpegScanTables& tables, const JpegStepTable& steps,
                                Budget& budget) const {
    const int begin = partBegin(part, parts, blocksY_);
    const int end = partBegin(part + 1, parts, blocksY_);
    int32_t predictors[3] = {start[0], start[1], start[2]};
    // Room for the part's share of a budget at once (a probe stops within a row of passing it):
    // growing row by row would touch the new memory a small page at a time.
    const size_t rowBytes = static_cast<size_t>(blocksX_) * 3 * kJpegMaxBlockBytes;
    const size_t rows = static_cast<size_t>(end - begin);
    const size_t share = budget.bytes / blocksY_ * rows;
    if (share < rows * rowBytes) bits.reserve(share + rowBytes);
    return codeRows(bits, begin, end, tables, steps, predictors,
                    PartStop(*this, budget, bits, part, begin, end, tables, steps));
}

bool JpegPreparedScan::code(JpegScanBits& bits, const JpegScanTables& tables, int threads,
                            size_t budgetBytes) const {
    const JpegStepTable steps = makeJpegStepTable(tables);
    bits.scan.clear();
    const int parts = partCount(blocksY_, threads);
    Budget budget(budgetBytes, parts);
    // Each part starts from the DC values before it, found before any part is coded: a part
    // changes the steps of the row it codes for the time being (codeRowWithEscapeSteps).
    std::vector<std::array<int32_t, 3>> starts(static_cast<size_t>(parts));
    for (int part = 0; part < parts; ++part) {
        predictorsBefore(partBegin(part, parts, blocksY_), tables, steps,
                         starts[static_cast<size_t>(part)].data());
    }
    if (parts == 1) {
        if (!codePart(bits.scan, 0, 1, starts[0].data(), tables, steps, budget)) return false;
    } else {
        // Each part is coded on its own from the DC values before it; the parts' bits are then
        // joined in order, which gives the bits of coding them one after another.
        if (bits.parts.size() < static_cast<size_t>(parts - 1)) bits.parts.resize(parts - 1);
        ThreadPool::shared().run(parts, [&](int part) {
            JpegPackedBits& mine = part == 0 ? bits.scan : bits.parts[part - 1];
            mine.clear();
            codePart(mine, part, parts, starts[static_cast<size_t>(part)].data(), tables, steps,
                     budget);
        });
        if (budget.stopped.load()) return false;
        for (int part = 1; part < parts; ++part) bits.scan.append(bits.parts[part - 1]);
    }
    bits.scan.finish();
    return bits.scan.length() <= budgetBytes;
}

bool JpegPreparedScan::encode(OutputBuffer& out, const JpegScanTables& tables, int threads,
                              size_t stopAfter) const {
    if (out.length() > stopAfter) return false;
    const size_t budget = stopAfter - out.length();
    JpegScanBits bits;
    if (!code(bits, tables, threads, budget)) return false;
    const std::span<const uint8_t> unstuffed = bits.scan.bytes();
    if (unstuffed.size() + countJpegStuffing(unstuffed) > budget) return false;
    writeJpegStuffed(out, unstuffed);
    return true;
}

void JpegPreparedScan::Free::operator()(void* p) const {
    std::free(p);
}

size_t JpegPreparedScan::reusedBytes() const {
    return static_cast<size_t>(blocksY_ - splitRow_) * blocksX_ * 192 * sizeof(int16_t) *
           (reused_ != nullptr);
}

size_t JpegPreparedScan::memoryBytes() const {
    if (!keepsSteps_) return blocks_ * 192;
    return blocks_ * 192 * sizeof(int16_t) + escapes_.size() * sizeof(JpegStepEscape) +
           escapedBlocks_.size() * sizeof(uint64_t);
}

}  // namespace codec
