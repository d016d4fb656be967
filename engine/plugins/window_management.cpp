// The window-management plug-in's native part on Linux: Qt's window operations on the engine's
// view. Qt's window coordinates are logical pixels already.
#include <QColor>
#include <QPointer>
#include <QQuickWindow>
#include <cmath>

#include "engine/window_management_plugin.h"
#include "engine_plugins.h"

namespace {

class QtWindowManagement final : public engine::WindowManagementPlugin {
  public:
    explicit QtWindowManagement(QQuickWindow* view) : view_(view) {}

    void ensureInitialized() override { window(); }
    // A QWindow can be shown from the start. It is not created here: its native window is made on
    // showing, with the surface format (an alpha channel for a transparent background) set by then.
    void waitUntilReadyToShow() override { window(); }

    void setTitleBarStyle(engine::TitleBarStyle style, bool windowButtonVisible) override {
        Qt::WindowFlags flags = window().flags() & ~Qt::WindowType_Mask;
        flags |= Qt::Window;
        flags.setFlag(Qt::FramelessWindowHint, style == engine::TitleBarStyle::hidden);
        flags.setFlag(Qt::WindowTitleHint, style == engine::TitleBarStyle::normal);
        const bool buttons = windowButtonVisible && style == engine::TitleBarStyle::normal;
        flags.setFlag(Qt::WindowSystemMenuHint, buttons);
        flags.setFlag(Qt::WindowMinMaxButtonsHint, buttons);
        flags.setFlag(Qt::WindowCloseButtonHint, buttons);
        window().setFlags(flags);
    }

    bool isFullScreen() override { return window().windowStates() & Qt::WindowFullScreen; }
    void setFullScreen(bool fullScreen) override {
        auto states = window().windowStates();
        states.setFlag(Qt::WindowFullScreen, fullScreen);
        window().setWindowStates(states);
    }
    bool isMaximized() override { return window().windowStates() & Qt::WindowMaximized; }
    void unmaximize() override {
        window().setWindowStates(window().windowStates() & ~Qt::WindowMaximized);
    }
    bool isMinimized() override { return window().windowStates() & Qt::WindowMinimized; }
    void restore() override {
        window().setWindowStates(window().windowStates() & ~Qt::WindowMinimized);
    }

    void setSize(engine::Extent size) override {
        window().resize(static_cast<int>(size.width), static_cast<int>(size.height));
    }
    engine::Extent getSize() override {
        const QSize size = window().frameGeometry().size();
        return {static_cast<double>(size.width()), static_cast<double>(size.height())};
    }
    void setPosition(engine::Point position) override {
        window().setFramePosition(QPoint(static_cast<int>(std::trunc(position.x)),
                                         static_cast<int>(std::trunc(position.y))));
    }
    void setMinimumSize(engine::Extent size) override {
        window().setMinimumSize(QSize(static_cast<int>(size.width), static_cast<int>(size.height)));
    }
    void setBackgroundColor(std::uint32_t argb) override {
        window().setColor(QColor::fromRgba(argb));
    }
    void setSkipTaskbar(bool skip) override {
        // X11 has no taskbar flag of its own in Qt: tool windows are the ones left out.
        auto flags = window().flags() & ~Qt::WindowType_Mask;
        window().setFlags(flags | (skip ? Qt::Tool : Qt::Window));
    }
    void setTitle(const std::string& title) override {
        window().setTitle(QString::fromStdString(title));
    }
    void show() override {
        restore();
        window().show();
        window().raise();
        window().requestActivate();
    }
    void focus() override { window().requestActivate(); }

  private:
    QQuickWindow& window() {
        if (view_.isNull())
            throw engine::PluginError("window_management: the engine has no window");
        return *view_;
    }

    QPointer<QQuickWindow> view_;
};

}  // namespace

extern "C" void window_management_plugin_register(EnginePluginRegistrarRef ref) {
    if (ref == nullptr) return;
    auto& registrar = engine::PluginRegistrar::from(ref);
    registrar.setPlugin(std::make_unique<QtWindowManagement>(registrar.view()));
}
