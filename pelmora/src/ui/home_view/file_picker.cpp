#include "ui/home_view/file_picker.h"

#include "plugins/file_selection.h"

namespace pelmora {

namespace {

// Every extension of the formats the codec reads (it tells them by content), the common ones
// first; and every file, for images under other names.
engine::FileDialogOptions imagesDialog(const std::string& imagesLabel,
                                       const std::string& allFilesLabel) {
    engine::FileDialogOptions options;
    options.typeGroups.push_back(
        {imagesLabel,
         {"jpg", "jpeg", "png", "webp", "bmp", "gif", "tif", "tiff", "jpe", "jfif", "apng",
          "dib", "psd",  "exr", "pbm",  "pgm", "ppm", "pnm", "tga",  "ico", "pvr"}});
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
