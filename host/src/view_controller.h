#pragma once

#include <windows.h>

#include <memory>

#include "engine_api.h"
#include "engine_project.h"

namespace host {

// The engine's view controller, which owns the engine; destroying it ends the engine.
class ViewController {
  public:
    // Creates the engine from `project`, then the view controller for it at width x height.
    // Null when either cannot be created; "Failed to create view controller." is then written to
    // standard error.
    static std::unique_ptr<ViewController> Create(int width, int height,
                                                  const EngineProject& project);

    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // Null when the engine gives none.
    EngineRef engine() const;
    EngineViewRef view() const;

    void ForceRedraw();
    // Offers a top-level window message to the engine: true, with the procedure's result in
    // `result`, when the engine handled it.
    bool HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  LRESULT* result);

  private:
    explicit ViewController(EngineViewControllerRef controller) : controller_(controller) {}

    EngineViewControllerRef controller_;
};

}  // namespace host
