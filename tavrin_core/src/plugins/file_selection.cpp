/*
 * Forwards the app's file and folder dialogs to the engine's plug-in. The plug-in is looked up
 * again on each call, so a missing one shows as an exception from the call, not at construction.
 */
#include "plugins/file_selection.h"

#include "engine_plugins.h"
#include "plugins/plugin_lookup.h"

namespace tavrin {

engine::FileSelectionPlugin& FileSelection::native() {
    return nativePlugin<engine::FileSelectionPlugin>(host_, kFileSelectionPluginName);
}

void FileSelection::openFiles(const engine::FileDialogOptions& options,
                              std::function<void(std::vector<std::string>)> done) {
    native().openFiles(options, std::move(done));
}

void FileSelection::chooseFolder(const engine::FileDialogOptions& options,
                                 std::function<void(std::optional<std::string>)> done) {
    native().chooseFolder(options, std::move(done));
}

}  // namespace tavrin
