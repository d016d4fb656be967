#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "formats/formats.h"
#include "logic/compress/compressor_ops.h"
#include "support/reference_files.h"

namespace pelmora {

// The ImageMagick that makes the pipeline tests' inputs.
inline constexpr const char* kConvert = "/usr/bin/convert-im6.q16";

// A pipeline test: files made by the reference tools in a folder of the test's own, compressed
// end to end into the same folder.
class PipelineFolderTest : public ::testing::Test {
  protected:
    // For SetUp: fails the test unless `tools` are installed (a program on the path, or at the
    // path given, as kConvert); else makes the folder, `name` and the process id under the
    // test's temporary folder.
    void prepare(const std::string& name, std::initializer_list<const char*> tools = {}) {
        for (const char* tool : tools) {
            const bool found =
                tool[0] == '/' ? access(tool, X_OK) == 0 : codec::test::haveTool(tool);
            if (!found) FAIL() << tool << " is not installed";
        }
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("pelmora-" + name + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The rose picture, resized to 120 x 80, written by ImageMagick with `options` and the
    // output (which may carry a format prefix such as "BMP3:").
    static bool makeRose(const std::string& optionsAndOutput) {
        return codec::test::runQuietly(std::string(kConvert) + " rose: -resize 120x80! " +
                                       optionsAndOutput);
    }

    // Compresses the file into the folder and returns the decoded JPEG (an empty image, with
    // the failure reported, when either step fails).
    codec::Image compressed(const std::string& file,
                            const CompressionSettings& settings = CompressionSettings{}) {
        const auto outcome = CompressorOps::compressSync(file, settings, dir_.string());
        EXPECT_TRUE(outcome.ok()) << (outcome.error ? *outcome.error : "");
        if (!outcome.ok()) return codec::Image();
        lastOutput_ = *outcome.outputPath;
        const auto jpeg = codec::decodeImage(codec::test::readFile(lastOutput_));
        EXPECT_TRUE(jpeg.has_value());
        return jpeg ? *jpeg : codec::Image();
    }

    std::filesystem::path dir_;
    std::string lastOutput_;  // the file the last compression wrote
};

}  // namespace pelmora
