/*
 * Builds the image filter for the open dialog and forwards both dialogs to the host's
 * file-selection plug-in. The filter's extensions are gathered anew from the codec's formats for
 * each dialog, so a format added to the codec appears without a change here. Answers go straight
 * from the plug-in to the caller's callback.
 */
#include "ui/home_view/file_picker.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "formats/formats.h"
#include "plugins/file_selection.h"

namespace pelmora {

std::vector<std::string> imageExtensions() {
    static constexpr std::string_view common[] = {"jpg", "jpeg", "png", "webp",
                                                  "bmp", "gif",  "tif", "tiff"};
    const auto isCommon = [](const std::string& extension) {
        return std::find(std::begin(common), std::end(common), extension) != std::end(common);
    };
    std::vector<std::string> listed(std::begin(common), std::end(common));
    // The further names of the common formats' files, then the other formats'.
    for (const bool commonFormat : {true, false}) {
        for (const codec::ImageFormat& format : codec::imageFormats()) {
            const std::vector<std::string> extensions = format.extensionList();
            // A format counts as common as soon as one of its extensions is, so each format is
            // handled in exactly one of the two passes. For a format with the extensions jpg and
            // abc, the first pass appends abc and the second skips the format.
            if (std::any_of(extensions.begin(), extensions.end(), isCommon) != commonFormat)
                continue;
            for (const std::string& extension : extensions) {
                // The common names already open the list, so only the others are appended.
                if (!isCommon(extension)) listed.push_back(extension);
            }
        }
    }
    return listed;
}

namespace {

// Every file, for images under other names, beside the images.
engine::FileDialogOptions imagesDialog(const std::string& imagesLabel,
                                       const std::string& allFilesLabel) {
    engine::FileDialogOptions options;
    options.typeGroups.push_back({imagesLabel, imageExtensions()});
    options.typeGroups.push_back({allFilesLabel, {"*"}});
    return options;
}

class PluginFilePicker final : public FilePicker {
  public:
    explicit PluginFilePicker(engine::AppHost& host) : selection_(host) {}

    void openImages(const std::string& imagesLabel, const std::string& allFilesLabel,
                    std::function<void(std::vector<std::string>)> done) override {
        try {
            selection_.openFiles(imagesDialog(imagesLabel, allFilesLabel), std::move(done));
        } catch (const engine::PluginError&) {
            // No dialog can open without the plug-in: the same as a cancelled one.
        }
    }
    void chooseFolder(std::function<void(std::optional<std::string>)> done) override {
        // As in openImages, a PluginError ends here and this method does not call done itself, so
        // a caller must not depend on getting an answer.
        try {
            selection_.chooseFolder({}, std::move(done));
        } catch (const engine::PluginError&) {
        }
    }

  private:
    tavrin::FileSelection selection_;
};

}  // namespace

std::shared_ptr<FilePicker> pluginFilePicker(engine::AppHost& host) {
    return std::make_shared<PluginFilePicker>(host);
}

}  // namespace pelmora
