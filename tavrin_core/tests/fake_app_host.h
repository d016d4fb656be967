/*
 * Test doubles for the engine side of the application: a host, a window plug-in and a screen
 * plug-in. A test puts plug-ins into the host's map under their names, and code under test fetches
 * them through plugin(). The window plug-in logs each call as text into a vector owned by the test
 * and can throw at a chosen call, which lets a test check both the order of calls and the handling
 * of a failure. The screen plug-in answers with constant values.
 */
#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/screen_information_plugin.h"
#include "engine/window_management_plugin.h"
#include "engine_app.h"

namespace tavrin::testing {

// An engine stand-in: a QML engine, an offscreen view, and the plug-ins a test registers.
class FakeAppHost : public engine::AppHost {
  public:
    FakeAppHost() : qml_(std::make_unique<QQmlEngine>()), view_(std::make_unique<QQuickWindow>()) {}
    ~FakeAppHost() override {
        // The view goes first, so that the items in its scene are not left with a destroyed QML
        // engine. The explicit resets also put both before the plug-ins, which are destroyed with
        // the members afterwards.
        view_.reset();
        qml_.reset();
    }

    QQmlEngine& qmlEngine() override { return *qml_; }
    QQuickWindow& view() override { return *view_; }
    void setContent(QQuickItem* root) override {
        // This sets the visual parent, which makes the item part of the window's scene; it does
        // not hand over ownership of the item.
        root->setParentItem(view_->contentItem());
        content = root;
    }
    engine::Plugin* plugin(std::string_view name) override {
        // The map's default comparison needs a std::string key, hence the copy of the view.
        const auto found = plugins.find(std::string(name));
        return found == plugins.end() ? nullptr : found->second.get();
    }
    std::string assetsPath() const override { return {}; }

    std::map<std::string, std::unique_ptr<engine::Plugin>> plugins;
    QQuickItem* content = nullptr;

  private:
    std::unique_ptr<QQmlEngine> qml_;
    std::unique_ptr<QQuickWindow> view_;
};

// Records every call in `calls` and fails the one named in `failAt`.
class RecordingWindowManagement : public engine::WindowManagementPlugin {
  public:
    // Keeps a reference to the vector, which must therefore outlive this object. An empty failAt
    // means that no call fails.
    explicit RecordingWindowManagement(std::vector<std::string>& calls, std::string failAt = {})
        : calls_(calls), failAt_(std::move(failAt)) {}

    void ensureInitialized() override { record("ensureInitialized"); }
    void waitUntilReadyToShow() override { record("waitUntilReadyToShow"); }
    void setTitleBarStyle(engine::TitleBarStyle style, bool buttons) override {
        record(std::string("setTitleBarStyle ") +
               (style == engine::TitleBarStyle::normal ? "normal" : "hidden") +
               (buttons ? " buttons" : ""));
    }
    // The comma operator logs the call first and then yields the flag; if record throws, no value
    // is returned.
    bool isFullScreen() override { return record("isFullScreen"), fullScreen; }
    // Logs the request but leaves the fullScreen flag alone; the test sets that flag itself. The
    // same holds for unmaximize and restore with their flags.
    void setFullScreen(bool on) override {
        record(std::string("setFullScreen ") + (on ? "1" : "0"));
    }
    bool isMaximized() override { return record("isMaximized"), maximized; }
    void unmaximize() override { record("unmaximize"); }
    bool isMinimized() override { return record("isMinimized"), minimized; }
    void restore() override { record("restore"); }
    void setSize(engine::Extent size) override {
        record("setSize " + number(size.width) + "x" + number(size.height));
        // Comes after record, so a refused call leaves the old size in place for getSize.
        size_ = size;
    }
    engine::Extent getSize() override { return record("getSize"), size_; }
    void setPosition(engine::Point p) override {
        record("setPosition " + number(p.x) + "," + number(p.y));
    }
    void setMinimumSize(engine::Extent size) override {
        record("setMinimumSize " + number(size.width) + "x" + number(size.height));
    }
    void setBackgroundColor(std::uint32_t argb) override {
        // The colour is logged in decimal: 0xFF000000 appears as 4278190080.
        record("setBackgroundColor " + std::to_string(argb));
    }
    void setSkipTaskbar(bool skip) override {
        record(std::string("setSkipTaskbar ") + (skip ? "1" : "0"));
    }
    void setTitle(const std::string& title) override { record("setTitle " + title); }
    void show() override { record("show"); }
    void focus() override { record("focus"); }

    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;

  private:
    // Shortens the six decimals of to_string: 1280 becomes "1280.000000", then "1280." and finally
    // "1280", while 0.5 ends as "0.5". Zero keeps the digit before its point and gives "0".
    static std::string number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
    void record(const std::string& call) {
        calls_.push_back(call);
        // Compares the start of the text, so "setSize" also catches "setSize 800x600", and
        // "setTitle" catches "setTitleBarStyle normal" too. The call is already in the log when
        // the exception leaves.
        if (!failAt_.empty() && call.rfind(failAt_, 0) == 0) throw engine::PluginError("refused");
    }

    std::vector<std::string>& calls_;
    std::string failAt_;
    engine::Extent size_{1280, 720};
};

// One display of 1920 x 1080 with a 40-pixel panel at the top; the pointer in its middle.
class FixedScreenInformation : public engine::ScreenInformationPlugin {
  public:
    engine::Display primaryDisplay() override { return display(); }
    std::vector<engine::Display> allDisplays() override { return {display()}; }
    engine::Point cursorScreenPoint() override { return {960, 540}; }

  private:
    static engine::Display display() {
        engine::Display d;
        d.id = "0";
        d.size = {1920, 1080};
        // The visible area starts below the panel: 40 + 1040 = 1080, the full height.
        d.visiblePosition = engine::Point{0, 40};
        d.visibleSize = engine::Extent{1920, 1040};
        return d;
    }
};

}  // namespace tavrin::testing
