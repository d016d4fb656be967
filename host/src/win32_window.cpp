/*
 * Creates a DPI-scaled top-level window and routes its messages to a C++ object. Create passes the
 * object to the system, WindowProcedure stores it in the window's user data on WM_NCCREATE, and
 * later messages find it there and go to the virtual HandleMessage. Derived classes join in
 * through OnCreated, OnDestroying and SetContent. The count of live objects decides when the
 * shared window class is unregistered.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "dpi_scale.h"
#include "engine_api.h"

namespace host {

namespace {

constexpr wchar_t kWindowClassName[] = L"HOST_WIN32_WINDOW";
constexpr int kIconResource = 101;

constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE, newer than some SDK headers.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

// The number of window objects alive; the class goes when the last one does.
int live_window_count = 0;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

// Lets the caption and borders scale with the DPI, where the system offers it (it arrived with a
// later Windows 10 update, so it is looked up at run time).
void EnableFullDpiSupportIfAvailable(HWND window) {
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (user32 == nullptr) return;
    auto enable_non_client_dpi_scaling = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    // The system expects this call while WM_NCCREATE is being handled, which is where
    // WindowProcedure makes it.
    if (enable_non_client_dpi_scaling != nullptr) enable_non_client_dpi_scaling(window);
    FreeLibrary(user32);
}

}  // namespace

// Registers the window class once and unregisters it when the last window object is gone.
class WindowClassRegistry {
  public:
    static WindowClassRegistry& Instance() {
        static WindowClassRegistry registry;
        return registry;
    }

    // The class name, registering the class first unless that was tried already.
    const wchar_t* GetWindowClass(WNDPROC procedure) {
        // The flag records the attempt, not its success, so later windows register nothing until
        // UnregisterWindowClass clears it.
        if (!class_registered_) {
            HINSTANCE module = GetModuleHandleW(nullptr);
            WNDCLASSW window_class{};
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.lpfnWndProc = procedure;
            window_class.hInstance = module;
            window_class.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kIconResource));
            window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            window_class.lpszClassName = kWindowClassName;
            // A failure shows in the window creation that follows.
            RegisterClassW(&window_class);
            class_registered_ = true;
        }
        return kWindowClassName;
    }

    void UnregisterWindowClass() {
        UnregisterClassW(kWindowClassName, nullptr);
        class_registered_ = false;
    }

  private:
    WindowClassRegistry() = default;

    bool class_registered_ = false;
};

Win32Window::Win32Window() {
    ++live_window_count;
}

// The count drops first so that Destroy sees zero for the last object and unregisters the class.
// The derived part is already gone here, so only the base OnDestroying and HandleMessage run; a
// derived class has to release its own resources in its own destructor.
Win32Window::~Win32Window() {
    --live_window_count;
    Destroy();
}

// A repeated call replaces the earlier native window. When OnCreated returns false, the native
// window stays until Destroy or the destructor removes it.
bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
    Destroy();

    const wchar_t* window_class = WindowClassRegistry::Instance().GetWindowClass(WindowProcedure);

    const POINT target_point{origin.x, origin.y};
    HMONITOR monitor = MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    // The origin is still unscaled when it picks the monitor. At 144 DPI the factor is 1.5, so
    // origin (10, 10) becomes (15, 15) and 1280 x 720 becomes 1920 x 1080.
    const double scale_factor = ScaleFactorForDpi(engine_get_monitor_dpi(monitor));

    // WM_NCCREATE arrives inside this call, so window_handle_ is already set when it returns;
    // `this` travels along as the creation parameter.
    HWND window = CreateWindowW(window_class, title.c_str(), WS_OVERLAPPEDWINDOW,
                                Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
                                Scale(size.width, scale_factor), Scale(size.height, scale_factor),
                                nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) return false;

    ApplyTitleBarTheme(window);
    return OnCreated();
}

// With a native window OnDestroying runs twice, directly and again from WM_DESTROY inside
// DestroyWindow; without one it still runs once. Overrides therefore have to bear repeated calls.
void Win32Window::Destroy() {
    OnDestroying();
    if (window_handle_ != nullptr) {
        DestroyWindow(window_handle_);
        window_handle_ = nullptr;
    }
    if (live_window_count == 0) WindowClassRegistry::Instance().UnregisterWindowClass();
}

bool Win32Window::Show() {
    return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::SetQuitWhenClosed(bool quit_when_closed) {
    quit_when_closed_ = quit_when_closed;
}

RECT Win32Window::ClientArea() const {
    RECT client{};
    GetClientRect(window_handle_, &client);
    return client;
}

void Win32Window::ApplyTitleBarTheme(HWND window) {
    DWORD light_mode = 0;
    DWORD light_mode_size = sizeof(light_mode);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &light_mode, &light_mode_size);
    if (status != ERROR_SUCCESS) return;
    // The setting is 0 for dark, so 0 turns the attribute on and any other value turns it off.
    const BOOL enable_dark_mode = light_mode == 0;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &enable_dark_mode,
                          sizeof(enable_dark_mode));
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept {
    switch (message) {
        // Reached through Destroy and also when the user closes the window; clearing the handle
        // keeps a later Destroy from destroying the window again.
        case WM_DESTROY:
            window_handle_ = nullptr;
            OnDestroying();
            if (live_window_count == 0) WindowClassRegistry::Instance().UnregisterWindowClass();
            if (quit_when_closed_) PostQuitMessage(0);
            return 0;

        case WM_SIZE: {
            if (content_handle_ != nullptr) {
                const RECT client = ClientArea();
                MoveWindow(content_handle_, client.left, client.top, client.right - client.left,
                           client.bottom - client.top, TRUE);
            }
            return 0;
        }

        case WM_ACTIVATE:
            if (content_handle_ != nullptr) SetFocus(content_handle_);
            return 0;

        case WM_DPICHANGED: {
            // The system suggests a rectangle already scaled for the new DPI; when taking it over
            // changes the size, the resulting WM_SIZE resizes the content.
            const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }

        case WM_DWMCOLORIZATIONCOLORCHANGED:
            ApplyTitleBarTheme(window);
            return 0;
    }
    return DefWindowProcW(window_handle_, message, wparam, lparam);
}

bool Win32Window::OnCreated() {
    return true;
}

void Win32Window::OnDestroying() {}

void Win32Window::SetContent(HWND content) {
    content_handle_ = content;
    SetParent(content, window_handle_);
    // Measured and moved after the reparenting, because a child's position counts from the client
    // area of its parent.
    const RECT client = ClientArea();
    MoveWindow(content, client.left, client.top, client.right - client.left,
               client.bottom - client.top, TRUE);
    SetFocus(content_handle_);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) noexcept {
    // Messages that come before WM_NCCREATE find no object in the user data, which starts as zero,
    // and get the default procedure.
    if (message == WM_NCCREATE) {
        auto* create_struct = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* that = static_cast<Win32Window*>(create_struct->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        EnableFullDpiSupportIfAvailable(window);
        that->window_handle_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (Win32Window* that = FromHandle(window)) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Win32Window* Win32Window::FromHandle(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace host
