/*
 * Checks the extension list offered for images: a fixed group of common names leads it, and the
 * whole holds exactly what the codec table holds.
 */
#include "ui/home_view/file_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/formats.h"

namespace pelmora {
namespace {

TEST(FilePicker, ImagesFilterNamesTheCommonExtensionsFirstThenEveryOtherOnce) {
    const std::vector<std::string> listed = imageExtensions();
    const std::vector<std::string> common = {"jpg", "jpeg", "png", "webp",
                                             "bmp", "gif",  "tif", "tiff"};
    // Stops the test here if the list is too short, because begin() + 8 below would run past its
    // end.
    ASSERT_GE(listed.size(), common.size());
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 8), common);
    std::vector<std::string> everyExtension;
    for (const codec::ImageFormat& format : codec::imageFormats()) {
        for (const std::string& extension : format.extensionList()) {
            everyExtension.push_back(extension);
        }
    }
    std::vector<std::string> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    std::sort(everyExtension.begin(), everyExtension.end());
    // Sorting keeps duplicates, so an extension listed twice fails here just as a missing one
    // does.
    EXPECT_EQ(sorted, everyExtension);
    // The further names of the common formats' files come before the other formats'.
    const auto at = [&](const char* extension) {
        // Gives a position in the list; an absent name gives the list's size.
        return std::find(listed.begin(), listed.end(), extension) - listed.begin();
    };
    EXPECT_LT(at("dib"), at("psd"));
    EXPECT_LT(at("jfif"), at("exr"));
}

}  // namespace
}  // namespace pelmora
