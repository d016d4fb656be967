#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_providers.h"
#include "app/providers.h"

namespace pelmora {

// The two dialogs of the screen. Both return at once and answer later on the UI thread; a
// cancelled dialog answers with nothing.
class FilePicker {
  public:
    virtual ~FilePicker() = default;

    // Several images: a type group with the extensions the compressor reads, and one of every
    // file, under the two labels given (the screen's language).
    virtual void openImages(const std::string& imagesLabel, const std::string& allFilesLabel,
                            std::function<void(std::vector<std::string>)> done) = 0;
    virtual void chooseFolder(std::function<void(std::optional<std::string>)> done) = 0;
};

// The extensions the open dialog's image filter names, without dots: the common ones first
// (jpg, jpeg, png, webp, bmp, gif, tif, tiff), then the further names of their formats' files,
// then those of the other formats the codec reads, in the codec's order of formats.
std::vector<std::string> imageExtensions();

// The dialogs of the host's file-selection plug-in; a missing plug-in makes a dialog answer
// with nothing.
std::shared_ptr<FilePicker> pluginFilePicker(engine::AppHost& host);

inline const tavrin::Provider<FilePicker> filePickerProvider{
    "filePickerProvider", [](tavrin::ProviderScope& scope) {
        return pluginFilePicker(scope.read(tavrin::appHostProvider));
    }};

}  // namespace pelmora
