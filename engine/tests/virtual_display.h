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
#include <X11/extensions/XTest.h>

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

// A mapped window with this title under `under`: a top-level one, or the client inside a window
// manager's frame.
inline std::optional<Window> findViewableWindow(Display* x, const std::string& title,
                                                Window under = 0) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::optional<Window> found;
    if (XQueryTree(x, under != 0 ? under : DefaultRootWindow(x), &root, &parent, &children,
                   &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(x, children[i], &attributes) ||
                attributes.map_state != IsViewable) {
                continue;
            }
            if (windowName(x, children[i]) == title) {
                found = children[i];
            } else {
                found = findViewableWindow(x, title, children[i]);
            }
        }
        if (children != nullptr) XFree(children);
    }
    return found;
}

// A window property of 32-bit items (windows, atoms, cardinals) on the root window.
inline std::vector<unsigned long> rootProperty(Display* x, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, name, False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

// The clients of the window manager from bottom to top.
inline std::vector<unsigned long> stackingOrder(Display* x) {
    return rootProperty(x, "_NET_CLIENT_LIST_STACKING");
}

// A light window manager on the display, as a desktop has one: it frames, stacks and focuses
// windows and keeps dialogs above the windows they belong to.
class WindowManager {
  public:
    explicit WindowManager(const std::string& display) {
        if (!onPath("openbox")) return;
        process_.emplace(std::vector<std::string>{"openbox", "--sm-disable"},
                         std::vector<std::string>{"DISPLAY=" + display}, "/dev/null");
        Display* x = openDisplay(display);
        if (x == nullptr) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(running_ = !rootProperty(x, "_NET_SUPPORTING_WM_CHECK").empty()) &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(x);
    }
    bool running() const { return running_; }

  private:
    std::optional<ChildProcess> process_;
    bool running_ = false;
};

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

// A click of the first button at a point of the screen, through the server's input as a user's
// click comes: a window that a modal dialog blocks ignores it.
inline void clickAt(Display* x, int screenX, int screenY) {
    XTestFakeMotionEvent(x, DefaultScreen(x), screenX, screenY, 0);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(x, 1, True, 0);
    XSync(x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(x, 1, False, 0);
    XSync(x, False);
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
