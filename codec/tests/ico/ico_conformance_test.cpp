// Icons written by ImageMagick and netpbm, decoded here and by ImageMagick entry by entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ico_decoder.h"
#include "support/decoded_samples.h"
#include "support/magick_tool.h"
#include "support/reference_files.h"

namespace codec {
namespace {

// Decodes the same icon with both decoders and asks for equal samples in each entry. The source
// has varied colours and a gradient as its alpha, so swapped channels, flipped rows or a lost mask
// would show.
TEST(IcoConformance, EveryEntryAgreesWithImageMagick) {
    const auto magick = test::magickConvertPath();
    // Missing tools fail the test rather than skip it, so a machine without them can't pass
    // unnoticed.
    if (!magick || !test::haveTool("pamtowinicon")) FAIL() << "needs ImageMagick and netpbm";
    test::ScratchDir dir("ico_conformance");
    const std::string src = dir.file("src.png");
    // The fixed seed makes the plasma image repeatable; the gradient is then copied into its
    // opacity.
    ASSERT_TRUE(test::runQuietly(*magick + " -seed 5 -size 300x300 plasma: \\( -size 300x300 " +
                                 "radial-gradient: \\) -alpha off -compose copy_opacity " +
                                 "-composite -depth 8 " + src));
    struct Case {
        const char* name;
        std::string command;  // writes the icon to standard output
        std::vector<int> sizes;
    };
    const std::vector<Case> cases = {
        // Entries of 256 are PNG files, the others bitmaps with masks.
        {"auto-resize 16 to 256",
         *magick + " " + src + " -define icon:auto-resize=16,24,32,48,64,128,256 ICO:-",
         {16, 24, 32, 48, 64, 128, 256}},
        {"pamtowinicon",
         *magick + " " + src + " -resize 32x32 -depth 8 pam:- | pamtowinicon",
         {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file name serves all cases, as each command overwrites it before it is read.
        const std::string file = dir.file("case.ico");
        ASSERT_TRUE(test::runQuietly(c.command + " > " + file));
        IcoDecoder decoder;
        const std::optional<Image> image = decoder.decode(test::readFile(file));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->numFrames(), static_cast<int>(c.sizes.size()));
        // Frames must come in the order in which the sizes were asked for.
        for (int i = 0; i < image->numFrames(); ++i) {
            SCOPED_TRACE(i);
            const Image& frame = image->frame(i);
            EXPECT_EQ(frame.width(), c.sizes[i]);
            EXPECT_EQ(frame.height(), c.sizes[i]);
            // The bracketed number selects one image of the file, which pairs reference i with
            // frame i.
            const auto reference =
                test::magickSamples(file + "[" + std::to_string(i) + "]", "rgba", 8);
            ASSERT_TRUE(reference);
            // Both sides are brought to 8-bit RGBA first, whatever channels the frame has, and no
            // rounding difference is allowed.
            EXPECT_EQ(test::maxDifference(test::mapSamples(frame, "rgba", 8), *reference), 0);
        }
    }
}

}  // namespace
}  // namespace codec
