// The program as a user starts it: the runner in a virtual X server opens its window, shows the
// home view, and ends with 0 when the window is closed.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "child_process.h"

// Last: Xlib's macros (None, Status, Bool) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;

const fs::path bundle = PM_BUNDLE_DIR;
constexpr int screenWidth = 1280;
constexpr int screenHeight = 1024;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TempFolder {
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "wendmark-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A virtual X server on a display number of its own choosing.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        server_.emplace(
            std::vector<std::string>{
                "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24",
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

// Windows come and go while the test walks the tree (the toolkit makes and drops helper
// windows); Xlib's default handler would end the test process on the resulting BadWindow.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

std::string windowName(Display* x, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(x, window, &name) && name != nullptr) text = name;
    if (name != nullptr) XFree(name);
    return text;
}

std::optional<Window> findViewableWindow(Display* x, const std::string& title) {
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

// The window's pixels as an image, and how many distinct colours it holds.
QImage capture(Display* x, Window window, int width, int height) {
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

std::size_t colourCount(const QImage& image) {
    std::set<QRgb> colours;
    for (int row = 0; row < image.height(); row += 4) {
        for (int column = 0; column < image.width(); column += 4)
            colours.insert(image.pixel(column, row));
    }
    return colours.size();
}

TEST(RunnerEndToEnd, OpensTheCentredWindowWithTheHomeAndEndsWithZeroWhenClosed) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempFolder data;
    const fs::path log = data.path / "wendmark.log";
    ChildProcess runner({(bundle / "wendmark").string()},
                        {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                         "TAVRIN_DATA_DIR=" + data.path.string()},
                        log.string());

    XSetErrorHandler(ignoreXError);
    Display* x = nullptr;
    for (int i = 0; i < 100 && x == nullptr; ++i) {
        x = XOpenDisplay(display.name().c_str());
        if (x == nullptr) std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(x, nullptr);
    std::optional<Window> window;
    for (int i = 0; i < 300 && !window && runner.running(); ++i) {
        window = findViewableWindow(x, "Pelmora");
        if (!window) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(window) << "no window; the runner said:\n" << readFile(log);

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, *window, &attributes));
    EXPECT_EQ(attributes.width, 1100);
    EXPECT_EQ(attributes.height, 760);
    EXPECT_EQ(attributes.x, (screenWidth - 1100) / 2);
    EXPECT_EQ(attributes.y, (screenHeight - 760) / 2);

    // The home view has drawn once the window holds more than one colour.
    QImage shot;
    for (int i = 0; i < 100; ++i) {
        shot = capture(x, *window, attributes.width, attributes.height);
        if (colourCount(shot) > 2) break;
        std::this_thread::sleep_for(100ms);
    }
    shot.save(QStringLiteral(PM_SCREENSHOT_DIR "/runner_end_to_end.png"));
    EXPECT_GT(colourCount(shot), 2u) << "the window stayed blank";

    // Close it as a window manager would.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = *window;
    close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, *window, False, NoEventMask, &close);
    XFlush(x);
    EXPECT_EQ(runner.waitForExit(10s), 0) << readFile(log);
    XCloseDisplay(x);
    EXPECT_TRUE(fs::is_directory(data.path / "pelmora"));
}

TEST(RunnerEndToEnd, EndsWithOneWhenTheEngineCannotStart) {
    // The runner and the engine without the data folder: no app library to load.
    TempFolder folder;
    fs::copy_file(bundle / "wendmark", folder.path / "wendmark");
    fs::copy_file(bundle / "libwendmark_engine.so", folder.path / "libwendmark_engine.so");
    const fs::path log = folder.path / "wendmark.log";
    ChildProcess runner({(folder.path / "wendmark").string()}, {"QT_QPA_PLATFORM=offscreen"},
                        log.string());
    EXPECT_EQ(runner.waitForExit(10s), 1);
    const std::string output = readFile(log);
    EXPECT_NE(output.find("Failed to create view controller.\n"), std::string::npos) << output;
    EXPECT_NE(output.find("app.so"), std::string::npos) << output;
}

TEST(RunnerEndToEnd, EndsWithOneAndSaysWhyWhenTheSettingsFolderCannotBeMade) {
    TempFolder folder;
    std::ofstream(folder.path / "blocker") << "x";
    const fs::path log = folder.path / "wendmark.log";
    ChildProcess runner(
        {(bundle / "wendmark").string()},
        {"QT_QPA_PLATFORM=offscreen", "TAVRIN_DATA_DIR=" + (folder.path / "blocker").string()},
        log.string());
    EXPECT_EQ(runner.waitForExit(20s), 1);
    const std::string output = readFile(log);
    EXPECT_NE(output.find("Pelmora could not start: "), std::string::npos) << output;
}

}  // namespace
}  // namespace engine
