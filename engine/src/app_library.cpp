/*
 * Loads the app library and looks up its entry point in the constructor, so an AppLibrary that
 * exists has an entry point to call.
 */
#include "app_library.h"

#include <stdexcept>

namespace engine {

AppLibrary::AppLibrary(const std::string& path, const std::string& entryPointName)
    : library_(std::make_unique<QLibrary>(QString::fromStdString(path))) {
    // Load hints count only when set before load().
    library_->setLoadHints(QLibrary::PreventUnloadHint);
    if (!library_->load()) {
        throw std::runtime_error("cannot load the app library " + path + ": " +
                                 library_->errorString().toStdString());
    }
    // An empty name selects engine_app_main.
    const std::string name = entryPointName.empty() ? defaultEntryPoint : entryPointName;
    entryPoint_ = reinterpret_cast<EngineAppEntryPoint>(library_->resolve(name.c_str()));
    if (entryPoint_ == nullptr) {
        throw std::runtime_error("the app library " + path + " has no entry point " + name);
    }
}

}  // namespace engine
