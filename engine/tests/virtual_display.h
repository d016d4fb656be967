// A virtual X server for tests that show real windows, and what they read back from it. Include
// last: Xlib's macros (None, Status, Bool) clash with names in Qt's and the standard headers.
#pragma once

#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace engine::testing {

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 1024;

inline bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// An Xvfb on a display number of its own choosing.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_.emplace(
            std::vector<std::string>{
                "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                "-nolisten", "tcp"},
            std::vector<std::string>{}, "/dev/null", fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    const std::string& name() const { return name_; }

  private:
    std::optional<ChildProcess> server_;
    std::string name_;
};

// Windows come and go while a test walks the tree (the toolkit makes and drops helper windows):
// a request on one that has just gone fails with BadWindow, which Xlib's default handler turns
// into exit(). Such a request simply answers "no" here.
inline int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// A connection to the display, retried while the server is still starting; nullptr when it
// never answers.
inline Display* openDisplay(const std::string& name,
                            std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    XSetErrorHandler(ignoreXError);
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        if (Display* x = XOpenDisplay(name.c_str())) return x;
        if (std::chrono::steady_clock::now() >= end) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

inline std::string windowName(Display* x, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(x, window, &name) && name != nullptr) text = name;
    if (name != nullptr) XFree(name);
    return text;
}

// A mapped top-level window with this title.
inline std::optional<Window> findViewableWindow(Display* x, const std::string& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (windowName(x, children[i]) == title &&
                XGetWindowAttributes(x, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

// The window's pixels as the server holds them; a null image when the window has gone.
// Asks the window to close, as a window manager's close button does.
inline void requestClose(Display* x, Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &close);
    XFlush(x);
}

inline QImage capture(Display* x, Window window, int width, int height) {
    XImage* pixels = XGetImage(x, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (pixels == nullptr) return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            image.setPixel(column, row,
                           static_cast<QRgb>(XGetPixel(pixels, column, row)) | 0xff000000u);
        }
    }
    XDestroyImage(pixels);
    return image;
}

// How many distinct colours a part of the image holds (every fourth pixel each way).
inline std::size_t colourCount(const QImage& image, QRect area = {}) {
    if (area.isNull()) area = image.rect();
    area = area.intersected(image.rect());
    std::set<QRgb> colours;
    for (int row = area.top(); row <= area.bottom(); row += 4) {
        for (int column = area.left(); column <= area.right(); column += 4)
            colours.insert(image.pixel(column, row));
    }
    return colours.size();
}

}  // namespace engine::testing
