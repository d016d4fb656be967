// Where one whole compression's time goes: the compressor's steps to a target size, one after
// another as it runs them, each timed on its own in a fresh process. Run it several times and
// take the medians. Usage: compress_stages <photo> <target bytes> <longest side> <out dir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "formats/formats.h"
#include "formats/jpeg/jpeg_encoder_prepared.h"
#include "image/image.h"
#include "kernel_level.h"
#include "logic/compress/encode_jpeg.h"
#include "logic/compress/path_names.h"
#include "logic/compress/quality_for_target.h"
#include "logic/compress/unique_out_path.h"
#include "util/thread_pool.h"

namespace fs = std::filesystem;

// Runs the compression pipeline by hand, with each stage in its own timed lambda. Results pass
// between stages through locals declared outside the lambdas, from file bytes to decoded image,
// fitted image, prepared image and encoded data. The order is fixed because each stage consumes
// what the one before it left. Releasing a buffer is timed separately, so its cost doesn't blur
// into the next stage.
int main(int argc, char** argv) {
    bench::printKernelLevel();
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: compress_stages <photo> <target bytes> <longest side> <out dir>\n");
        return 2;
    }
    const std::string path = argv[1];
    const int64_t target = std::atoll(argv[2]);
    const int maxDimension = std::atoi(argv[3]);
    const std::string outDir = argv[4];

    int64_t size = 0;
    const double statMs = bench::timeMs([&] {
        if (fs::is_regular_file(path)) size = static_cast<int64_t>(fs::file_size(path));
    });
    // Allocating and zero-filling the buffer happens outside the timers, so the read figure covers
    // only opening the file and copying it in.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const double readMs = bench::timeMs([&] {
        std::ifstream in(path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    });
    std::optional<codec::Image> decoded;
    const double decodeMs = bench::timeMs([&] { decoded = codec::decodeImage(bytes); });
    // Swapping with an empty temporary releases the storage within the timed call; clear() would
    // keep the capacity.
    const double freeFileMs = bench::timeMs([&] { std::vector<uint8_t>().swap(bytes); });
    if (!decoded) {
        std::fprintf(stderr, "not an image\n");
        return 1;
    }
    std::optional<codec::Image> image;
    // Moving from *decoded leaves the optional engaged, so the reset below still destroys the
    // object and whatever storage it has left.
    const double fitMs =
        bench::timeMs([&] { image = pelmora::fitAndFlatten(std::move(*decoded), maxDimension); });
    const double freeDecodedMs = bench::timeMs([&] { decoded.reset(); });
    const double poolMs = bench::timeMs([] { codec::ThreadPool::shared(); });
    // The image is handed over to the prepared image, as the compressor does.
    std::optional<codec::JpegPreparedImage> prepared;
    const double prepareMs = bench::timeMs([&] { prepared.emplace(std::move(*image)); });
    const double freeImageMs = bench::timeMs([&] { image.reset(); });
    // Clamped before the cast, since a target of -1 would become the largest size_t and act as no
    // limit.
    const auto stopAfter = static_cast<size_t>(std::max<int64_t>(target, 0));
    int quality = 0;
    int probes = 0;
    const double searchMs = bench::timeMs([&] {
        // The probes yield only lengths, so the chosen quality is encoded again below. An empty
        // result falls back to the lowest search quality, so there is still something to encode.
        quality = pelmora::qualityForTarget(
                      [&](int q) {
                          ++probes;
                          return static_cast<int64_t>(prepared->encodedLength(q, stopAfter));
                      },
                      target)
                      .value_or(pelmora::kMinSearchQuality);
    });
    std::vector<uint8_t> data;
    const double encodeMs = bench::timeMs([&] { data = prepared->encode(quality); });
    std::string written;
    const double writeMs = bench::timeMs(
        [&] { written = pelmora::writeUniqueFile(outDir, pelmora::outputFileName(path), data); });
    const double freePreparedMs = bench::timeMs([&] { prepared.reset(); });
    // Deleted outside the timers, after the path returned by the write has served its purpose, so
    // repeated runs don't pile up outputs.
    fs::remove(written);
    std::printf(
        "stat %.2f read %.2f decode %.2f free-file %.2f fit-flatten %.2f free-decoded %.2f "
        "pool-start %.2f prepare %.2f free-image %.2f search %.2f probes %d encode %.2f "
        "write %.2f free-prepared %.2f q %d bytes %zu\n",
        statMs, readMs, decodeMs, freeFileMs, fitMs, freeDecodedMs, poolMs, prepareMs, freeImageMs,
        searchMs, probes, encodeMs, writeMs, freePreparedMs, quality, data.size());
    return 0;
}
