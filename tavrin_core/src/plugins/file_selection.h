#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_selection_plugin.h"
#include "engine_app.h"

namespace tavrin {

// The app's side of the file-selection plug-in. The calls return at once and answer through
// `done` on the UI thread; they throw engine::PluginError when the plug-in is missing.
class FileSelection {
  public:
    explicit FileSelection(engine::AppHost& host) : host_(host) {}

    // The chosen files in the dialog's order; none when cancelled.
    void openFiles(const engine::FileDialogOptions& options,
                   std::function<void(std::vector<std::string>)> done);
    // The chosen folder; nothing when cancelled.
    void chooseFolder(const engine::FileDialogOptions& options,
                      std::function<void(std::optional<std::string>)> done);

  private:
    engine::FileSelectionPlugin& native();
    engine::AppHost& host_;
};

}  // namespace tavrin
