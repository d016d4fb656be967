// GIF files made by ImageMagick and gifsicle: every frame as stored equals ImageMagick's raw
// decode of that frame, colours and alpha exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/gif_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"

namespace codec {
namespace {

// Commands that write ImageMagick's reading of `gif` beside it: the frame count in <gif>.count,
// the raw RGBA of each frame i in <gif>.<i>.rgba, and with two frames or more the coalesced
// canvases, cut to the first frame's rectangle, in <gif>.canvases.rgba.
std::string magickReading(const std::string& magick, const std::string& gif) {
    const std::string q = "'" + gif + "'";
    const std::string frames = "n=$(cat " + q + ".count) && i=0 && while [ $i -lt $n ]; do " +
                               magick + " '" + gif + "['$i']' +repage -depth 8 rgba:'" + gif +
                               ".'$i'.rgba' || exit 1; i=$((i + 1)); done";
    const std::string firstFrame =
        "$(identify -format '%wx%h%X%Y\\n' '" + gif + "[0]' | head -n 1)";
    const std::string canvases = "{ [ $n -lt 2 ] || " + magick + " " + q + " -coalesce -crop " +
                                 firstFrame + " +repage -depth 8 rgba:" + q + ".canvases.rgba; }";
    return "identify -format '%n\\n' " + q + " | head -n 1 > " + q + ".count && " + frames +
           " && " + canvases;
}

TEST(GifConformance, FramesEqualImageMagicksDecode) {
    if (!test::magickConvertPath() || !test::haveTool("gifsicle")) {
        FAIL() << "ImageMagick or gifsicle is not installed";
    }
    const std::string a = "{}/a.gif", b = "{}/b.gif", c = "{}/c.gif";
    // Three source frames with different palettes.
    std::vector<std::string> commands = {
        "convert rose: -colors 16 '" + a + "'",
        "convert rose: -flip -colors 200 '" + b + "'",
        "convert rose: -negate -resize 40x30 -colors 7 '" + c + "'",
    };
    const std::string abc = "'" + a + "' '" + b + "' '" + c + "'";
    struct Case {
        const char* name;
        std::string command;  // writes OUT
        // Canvases are indices into each frame's table: a colour of the canvas before that the
        // table holds only at its transparent index comes out as the nearest other entry.
        int canvasTolerance = 0;
    };
    const std::vector<Case> cases = {
        {"2 colours", "convert rose: -colors 2 OUT"},
        {"16 colours", "convert rose: -colors 16 OUT"},
        {"256 colours", "convert rose: -colors 256 OUT"},
        {"GIF87a", "convert rose: -colors 64 GIF87:OUT"},
        {"interlaced", "convert rose: -colors 32 -interlace GIF OUT"},
        {"transparent", "convert rose: -fuzz 15% -transparent white -colors 16 OUT"},
        {"12-bit codes", "convert -size 640x400 gradient:red-blue -swirl 200 -colors 256 OUT"},
        {"noise in 256 colours", "convert -size 300x200 xc: +noise Random -colors 256 OUT"},
        {"ImageMagick animation",
         "convert -delay 7 rose: ( rose: -flip ) ( rose: -negate ) -loop 3 -colors 64 OUT"},
        {"gifsicle interlace", "gifsicle --interlace " + abc + " > OUT"},
        {"gifsicle delay and loop", "gifsicle --delay 5 --loopcount=4 " + abc + " > OUT"},
        {"disposal background", "gifsicle --disposal background " + abc + " > OUT"},
        {"disposal previous", "gifsicle --disposal previous " + abc + " > OUT"},
        {"disposal none", "gifsicle --disposal none " + abc + " > OUT"},
        {"transparent index", "gifsicle --transparent '#000000' " + abc + " > OUT"},
        {"screen and position", "gifsicle --logical-screen 120x90 --position 10,5 '" + a +
                                    "' --position 30,40 '" + c + "' > OUT"},
        {"optimised", "gifsicle -O2 " + abc + " > OUT", 16},
        {"optimised with previous", "gifsicle -O2 --disposal previous " + abc + " > OUT"},
        {"first frame off the corner", "gifsicle --logical-screen 120x90 --position 20,10 '" + a +
                                           "' --position 25,15 '" + c + "' --position 20,10 '" + b +
                                           "' > OUT"},
        {"background then previous", "gifsicle --disposal background '" + a +
                                         "' --disposal previous '" + c + "' --disposal none '" + b +
                                         "' '" + c + "' > OUT"},
        {"one merged palette", "gifsicle --colors 256 " + abc + " > OUT"},
    };
    // Every case's file and ImageMagick's reading of it, made once a run.
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string out = "{}/case" + std::to_string(i) + ".gif";
        std::string command = cases[i].command;
        for (size_t at; (at = command.find("OUT")) != std::string::npos;) {
            command.replace(at, 3, "'" + out + "'");
        }
        for (size_t at = 0; (at = command.find(" ( ", at)) != std::string::npos; at += 3) {
            command.replace(at, 3, " \\( ");
        }
        for (size_t at = 0; (at = command.find(" ) ", at)) != std::string::npos; at += 3) {
            command.replace(at, 3, " \\) ");
        }
        commands.push_back(command);
        commands.push_back(magickReading(*test::magickConvertPath(), out));
    }
    const test::ReferenceFiles dir("gif", commands);
    ASSERT_EQ(dir.failed(), "");
    for (size_t index = 0; index < cases.size(); ++index) {
        const Case& k = cases[index];
        const std::string out = dir.file("case" + std::to_string(index) + ".gif");
        const std::vector<uint8_t> bytes = test::readFile(out);
        GifDecoder decoder;
        ASSERT_TRUE(decoder.startDecode(bytes)) << k.name;
        const GifInfo* info = &*decoder.info;
        const int count = static_cast<int>(info->frames.size());
        const std::vector<uint8_t> countText = test::readFile(out + ".count");
        EXPECT_EQ(count, std::stoi(std::string(countText.begin(), countText.end()))) << k.name;
        for (int i = 0; i < count; ++i) {
            const std::optional<Image> frame = decoder.decodeFrame(i);
            ASSERT_TRUE(frame) << k.name << " frame " << i;
            const std::vector<uint8_t> raw =
                test::readFile(out + "." + std::to_string(i) + ".rgba");
            ASSERT_FALSE(raw.empty()) << k.name << " frame " << i;
            EXPECT_EQ(test::mapSamples(*frame, "rgba", 8),
                      std::vector<uint16_t>(raw.begin(), raw.end()))
                << k.name << " frame " << i;
        }
        // The whole file decodes, one canvas per frame, each as ImageMagick coalesces it (cut
        // to the first frame's rectangle, which is the canvas here).
        const std::optional<Image> all = GifDecoder().decode(bytes);
        ASSERT_TRUE(all) << k.name;
        ASSERT_EQ(all->numFrames(), count) << k.name;
        if (count < 2) continue;
        const GifImageDesc& first = info->frames[0];
        const std::vector<uint8_t> canvases = test::readFile(out + ".canvases.rgba");
        const size_t frameBytes = size_t{4} * first.width * first.height;
        ASSERT_EQ(canvases.size(), frameBytes * static_cast<size_t>(count)) << k.name;
        for (int i = 1; i < count; ++i) {
            const std::vector<uint16_t> expected(canvases.begin() + frameBytes * i,
                                                 canvases.begin() + frameBytes * (i + 1));
            std::vector<uint16_t> actual = test::mapSamples(all->frame(i), "rgba", 8);
            // Where ImageMagick's canvas is transparent nothing is compared: it clears a
            // background disposal to transparency, where the decoder fills the frame's
            // transparent index or, without one, the screen's background colour.
            std::vector<uint16_t> want = expected;
            for (size_t p = 0; p + 3 < actual.size() && p + 3 < want.size(); p += 4) {
                if (want[p + 3] == 0) {
                    std::fill(actual.begin() + p, actual.begin() + p + 4, 0);
                    std::fill(want.begin() + p, want.begin() + p + 4, 0);
                }
            }
            EXPECT_LE(test::maxDifference(actual, want), k.canvasTolerance)
                << k.name << " canvas " << i;
        }
    }
}

}  // namespace
}  // namespace codec
