#pragma once

#include <windows.h>

#include <string>

namespace host {

// A top-level window that is created scaled to the DPI of its monitor, whose title bar follows
// the system's light or dark app theme, and that keeps one content window filling its client
// area. Derived classes hook into creation, destruction and the message handling.
class Win32Window {
  public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window, hidden, at `origin` with `size`, both in unscaled pixels and
    // scaled here by the DPI of the monitor nearest `origin`. True when the window exists and
    // OnCreated succeeded. A window object has at most one native window at a time.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);

    // Destroys the native window, when there is one.
    void Destroy();

    // Shows the window restored and activated; the system's answer (whether it was visible).
    bool Show();

    // Posts the quit message when the window is destroyed.
    void SetQuitWhenClosed(bool quit_when_closed);

    HWND GetHandle() const { return window_handle_; }

    RECT ClientArea() const;

    // Makes the title bar dark exactly when the user's app theme is dark; leaves it as the system
    // draws it when the setting cannot be read.
    static void ApplyTitleBarTheme(HWND window);

  protected:
    // Handles the messages of this window; the base handles destruction, size, activation, DPI
    // and theme changes and passes the rest to the default window procedure.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    // Runs once the native window exists; false makes Create fail.
    virtual bool OnCreated();

    // Runs when the native window goes (and on Destroy).
    virtual void OnDestroying();

    // Makes `content` the child window that fills the client area, and focuses it.
    void SetContent(HWND content);

  private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) noexcept;
    static Win32Window* FromHandle(HWND window);

    bool quit_when_closed_ = false;
    HWND window_handle_ = nullptr;
    HWND content_handle_ = nullptr;
};

}  // namespace host
