// The native part of the file-selection plug-in: the open-files and choose-folder dialogs. Both
// return at once; the answer comes later, on the UI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/plugin.h"

namespace engine {

// One allowed type group of an open dialog: a label and extensions without leading dots.
struct FileTypeGroup {
    std::string label;
    std::vector<std::string> extensions;
};

struct FileDialogOptions {
    std::vector<FileTypeGroup> typeGroups;
    std::optional<std::string> initialDirectory;
    std::optional<std::string> confirmButtonText;
};

class ENGINE_EXPORT FileSelectionPlugin : public Plugin {
  public:
    ~FileSelectionPlugin() override;

    // Several files may be chosen; `done` gets their paths in the dialog's order, none when the
    // user cancels.
    virtual void openFiles(const FileDialogOptions& options,
                           std::function<void(std::vector<std::string>)> done) = 0;
    // `done` gets the chosen folder, or nothing when the user cancels.
    virtual void chooseFolder(const FileDialogOptions& options,
                              std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace engine
