// The program as a user starts it: the runner in a virtual X server opens its window, shows the
// home view, and ends with 0 when the window is closed.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "virtual_display.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace testing;

// The folder with the built program, fixed at compile time.
const fs::path bundle = PM_BUNDLE_DIR;
constexpr int screenWidth = kScreenWidth;
constexpr int screenHeight = kScreenHeight;

// A file that cannot be opened reads as empty, so this can be used in failure messages without a
// check.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh folder for one test, removed with its contents at the end of the scope.
struct TempFolder {
    TempFolder() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
        std::string pattern = (fs::temp_directory_path() / "wendmark-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

TEST(RunnerEndToEnd, OpensTheCentredWindowWithTheHomeAndEndsWithZeroWhenClosed) {
    if (!onPath("Xvfb")) FAIL() << "Xvfb is not installed";
    // Locals go in reverse order: the runner ends first, then its data folder is removed, and the
    // X server goes last.
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    TempFolder data;
    const fs::path log = data.path / "wendmark.log";
    ChildProcess runner({(bundle / "wendmark").string()},
                        {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb",
                         "TAVRIN_DATA_DIR=" + data.path.string()},
                        log.string());

    Display* x = openDisplay(display.name());
    ASSERT_NE(x, nullptr);
    // Generous: the machine may be busy.
    std::optional<Window> window;
    // Waits for at least a minute (1200 times 50 ms) but stops as soon as the runner has exited,
    // since no window can come then.
    for (int i = 0; i < 1200 && !window && runner.running(); ++i) {
        window = findViewableWindow(x, "Pelmora");
        if (!window) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(window) << "no window; the runner said:\n" << readFile(log);

    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x, *window, &attributes));
    EXPECT_EQ(attributes.width, 1100);
    EXPECT_EQ(attributes.height, 760);
    // X gives positions relative to the parent window. No window manager runs here to add a frame,
    // so these are screen coordinates: (1280 - 1100) / 2 = 90 and (1024 - 760) / 2 = 132.
    EXPECT_EQ(attributes.x, (screenWidth - 1100) / 2);
    EXPECT_EQ(attributes.y, (screenHeight - 760) / 2);

    // The home view has drawn once the window holds more than one colour.
    QImage shot;
    // The wait ends once the sampled pixels show more than two colours, or after 300 tries.
    for (int i = 0; i < 300; ++i) {
        shot = capture(x, *window, attributes.width, attributes.height);
        if (colourCount(shot) > 2) break;
        std::this_thread::sleep_for(100ms);
    }
    // Saved before the check, so that a failed run leaves its picture too.
    shot.save(QStringLiteral(PM_SCREENSHOT_DIR "/runner_end_to_end.png"));
    EXPECT_GT(colourCount(shot), 2u) << "the window stayed blank";

    // The desktop knows the window as the program's, with its icon.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(x, *window, &hint));
    EXPECT_STREQ(hint.res_name, "pelmora");
    EXPECT_STREQ(hint.res_class, "pelmora");
    XFree(hint.res_name);
    XFree(hint.res_class);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* icon = nullptr;
    // A missing property also returns Success, with no items, so the count below is what proves
    // the icon. Its data starts with width and height; a third item means there are pixels.
    ASSERT_EQ(XGetWindowProperty(x, *window, XInternAtom(x, "_NET_WM_ICON", False), 0, 4, False,
                                 AnyPropertyType, &type, &format, &items, &left, &icon),
              Success);
    EXPECT_GT(items, 2u) << "no window icon";
    if (icon != nullptr) XFree(icon);

    // Close it as a window manager would.
    requestClose(x, *window);
    // A timeout gives an empty optional and death by a signal gives -1, so neither passes for 0.
    EXPECT_EQ(runner.waitForExit(10s), 0) << readFile(log);
    XCloseDisplay(x);
    EXPECT_TRUE(fs::is_directory(data.path / "pelmora"));
}

TEST(RunnerEndToEnd, EndsWithOneWhenTheEngineCannotStart) {
    // The runner and the engine without the data folder: no app library to load.
    TempFolder folder;
    // Relative paths start from the program's own folder, so a copy placed elsewhere no longer
    // finds its data.
    fs::copy_file(bundle / "wendmark", folder.path / "wendmark");
    fs::copy_file(bundle / "libwendmark_engine.so", folder.path / "libwendmark_engine.so");
    const fs::path log = folder.path / "wendmark.log";
    ChildProcess runner({(folder.path / "wendmark").string()}, {"QT_QPA_PLATFORM=offscreen"},
                        log.string());
    // 127 would mean that the program could not be executed at all.
    EXPECT_EQ(runner.waitForExit(10s), 1);
    const std::string output = readFile(log);
    EXPECT_NE(output.find("Failed to create view controller.\n"), std::string::npos) << output;
    EXPECT_NE(output.find("app.so"), std::string::npos) << output;
}

TEST(RunnerEndToEnd, EndsWithOneAndSaysWhyWhenTheSettingsFolderCannotBeMade) {
    TempFolder folder;
    // A plain file where the data folder should be makes creating a folder beneath it fail,
    // whatever the user's permissions. The temporary stream closes at the end of the statement,
    // before the runner starts.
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
