#include "host_window.h"

#include "native_plugins.h"

namespace host {

HostWindow::HostWindow(const EngineProject& project) : project_(project) {}

HostWindow::~HostWindow() {
    view_controller_.reset();
}

bool HostWindow::OnCreated() {
    if (!Win32Window::OnCreated()) return false;

    const RECT frame = ClientArea();
    // The engine and its view are sized to the client area.
    view_controller_ =
        ViewController::Create(frame.right - frame.left, frame.bottom - frame.top, project_);
    if (!view_controller_) return false;
    EngineRef engine = view_controller_->engine();
    EngineViewRef view = view_controller_->view();
    if (engine == nullptr || view == nullptr) return false;

    RegisterNativePlugins(engine);
    SetContent(static_cast<HWND>(engine_view_get_native_window(view)));

    // Shown only once there is something to show.
    engine_set_next_frame_callback(
        engine, [](void* window) { static_cast<HostWindow*>(window)->Show(); }, this);
    // Hidden windows get no paint messages, so the first frame has to be asked for.
    view_controller_->ForceRedraw();
    return true;
}

void HostWindow::OnDestroying() {
    // Ends the engine while the window still exists.
    view_controller_.reset();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept {
    if (view_controller_) {
        LRESULT result = 0;
        if (view_controller_->HandleTopLevelWindowProc(window, message, wparam, lparam, &result)) {
            return result;
        }
    }
    if (message == WM_FONTCHANGE && view_controller_) {
        engine_reload_system_fonts(view_controller_->engine());
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

}  // namespace host
