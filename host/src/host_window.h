#pragma once

#include <memory>

#include "engine_project.h"
#include "view_controller.h"
#include "win32_window.h"

namespace host {

// The main window: runs the engine's view as its content, offers every message to the engine
// first and shows itself once the engine has drawn its first frame.
class HostWindow : public Win32Window {
  public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

  protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) noexcept override;
    bool OnCreated() override;
    void OnDestroying() override;

  private:
    EngineProject project_;
    // Owns the engine; held until the window is destroyed.
    std::unique_ptr<ViewController> view_controller_;
};

}  // namespace host
