#pragma once

#include <QLibrary>
#include <memory>
#include <string>

#include "engine_app.h"

namespace engine {

// The loaded app library and its entry point. The library stays loaded until the process ends:
// types it registered with Qt may outlive the engine.
class AppLibrary {
  public:
    // Throws std::runtime_error when the library or the entry point cannot be found.
    AppLibrary(const std::string& path, const std::string& entryPointName);

    EngineAppEntryPoint entryPoint() const { return entryPoint_; }

    static constexpr const char* defaultEntryPoint = "engine_app_main";

  private:
    std::unique_ptr<QLibrary> library_;
    EngineAppEntryPoint entryPoint_ = nullptr;
};

}  // namespace engine
