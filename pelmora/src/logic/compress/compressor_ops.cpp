#include "logic/compress/compressor_ops.h"

#include <QtConcurrent/QtConcurrentRun>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "formats/formats.h"
#include "formats/jpeg/jpeg_encoder.h"
#include "formats/jpeg/jpeg_encoder_prepared.h"
#include "image/image.h"
#include "logic/compress/encode_jpeg.h"
#include "logic/compress/path_names.h"
#include "logic/compress/quality_for_target.h"
#include "logic/compress/unique_out_path.h"
#include "util/image_exception.h"
#include "util/uninitialised_allocator.h"

namespace pelmora {

namespace {

// A batch works through files of many sizes in one process. glibc raises its mmap threshold to
// the size of each large block freed, up to 32 MB, so that image-sized blocks of later files come
// from the heap and stay there once freed: the process kept growing over a batch. A fixed
// threshold hands every large block back to the system when it is freed (the codec's image-sized
// ones are in huge pages, so getting them anew for each file costs little).
void keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    static const bool set = [] {
        constexpr int kLargeBlockBytes = 1 << 20;
        mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
        mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
        return true;
    }();
    (void)set;
#endif
}

// The file's bytes, read into storage that is not filled first (and, for a large file, in huge
// pages).
using FileBytes = std::vector<uint8_t, codec::UninitialisedAllocator<uint8_t>>;

FileBytes readWholeFile(const std::string& path, int64_t expected) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file, path = '" + path + "'");
    FileBytes bytes;
    // Whole huge pages for a large file, none of them faulted in 4 KB at a time.
    const auto size = static_cast<size_t>(expected);
    if (size >= codec::kHugePageBytes) bytes.reserve(codec::wholeHugePages(size));
    bytes.resize(size);
    in.read(reinterpret_cast<char*>(bytes.data()), expected);
    if (in.gcount() != expected)
        throw std::runtime_error("Cannot read file, path = '" + path + "'");
    return bytes;
}

CompressionOutcome compressFile(const std::string& inputPath, const CompressionSettings& settings,
                                const std::string& outDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const bool present = fs::is_regular_file(inputPath, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        throw std::runtime_error("Cannot check existence of file, path = '" + inputPath + "' (" +
                                 ec.message() + ")");
    }
    if (!present) return CompressionOutcome::failure("missing");

    const int64_t inputBytes = static_cast<int64_t>(fs::file_size(inputPath));
    std::optional<codec::Image> decoded;
    {
        // The file's bytes are released as soon as they are decoded.
        const FileBytes bytes = readWholeFile(inputPath, inputBytes);
        decoded = codec::decodeImage(bytes);
    }
    if (!decoded) return CompressionOutcome::failure("unsupported");
    // The fitted, flattened image that every encode below reads, as encodeJpeg would make it;
    // the decoded image is released or reused on the way.
    std::optional<codec::Image> image = fitAndFlatten(std::move(*decoded), settings.maxDimension);
    decoded.reset();

    int quality = settings.quality;
    std::vector<uint8_t> data;
    const int64_t targetBytes = settings.targetBytes();
    if (settings.mode == CompressionMode::quality) {
        data = codec::encodeJpg(*image, std::clamp(quality, 1, 100));
    } else {
        // Every probe encodes the same prepared image, as a fresh encodeJpeg of the decoded
        // image would; the image itself is handed over, its storage reused as it is read.
        const codec::JpegPreparedImage encoder(std::move(*image));
        image.reset();
        // The search only compares each size with the target, so a probe may stop as soon as
        // its output is past it.
        const auto stopAfter = static_cast<size_t>(std::max<int64_t>(targetBytes, 0));
        const auto found = qualityForTarget(
            [&](int q) { return static_cast<int64_t>(encoder.encodedLength(q, stopAfter)); },
            targetBytes);
        quality = found.value_or(kMinSearchQuality);
        data = encoder.encode(quality);
    }

    const std::string outPath = writeUniqueFile(outDir, outputFileName(inputPath), data);
    const auto outputBytes = static_cast<int64_t>(data.size());
    const bool missed = settings.mode == CompressionMode::targetSize && outputBytes > targetBytes;
    return CompressionOutcome::success(outPath, inputBytes, outputBytes, quality, missed);
}

}  // namespace

CompressionOutcome CompressorOps::compressSync(const std::string& inputPath,
                                               const CompressionSettings& settings,
                                               const std::string& outDir) {
    keepLargeBlocksMapped();
    try {
        return compressFile(inputPath, settings, outDir);
    } catch (const codec::ImageException& e) {
        return CompressionOutcome::failure(e.toString());
    } catch (const std::bad_alloc&) {
        return CompressionOutcome::failure("Out of memory");
    } catch (const std::exception& e) {
        return CompressionOutcome::failure(e.what());
    } catch (...) {
        return CompressionOutcome::failure("Unknown failure");
    }
}

QFuture<CompressionOutcome> CompressorOps::compress(const std::string& inputPath,
                                                    const CompressionSettings& settings,
                                                    const std::string& outDir) {
    return QtConcurrent::run(
        [inputPath, settings, outDir] { return compressSync(inputPath, settings, outDir); });
}

}  // namespace pelmora
