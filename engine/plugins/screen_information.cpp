// The screen-information plug-in's native part on Linux: Qt's screens and cursor.
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "engine/screen_information_plugin.h"
#include "engine_plugins.h"

namespace {

// The id is the screen's name in Qt, while the display name prefers the model and falls back to
// that same name when no model is known.
engine::Display describe(const QScreen& screen) {
    engine::Display display;
    display.id = screen.name().toStdString();
    display.name = (screen.model().isEmpty() ? screen.name() : screen.model()).toStdString();
    const QRect full = screen.geometry();
    const QRect available = screen.availableGeometry();
    display.size = {static_cast<double>(full.width()), static_cast<double>(full.height())};
    // The part of the screen that panels leave free. A 1920 by 1080 screen at the origin with a 30
    // pixel bar on top gives size 1920 by 1080, visiblePosition (0, 30) and visibleSize 1920 by
    // 1050.
    display.visiblePosition =
        engine::Point{static_cast<double>(available.x()), static_cast<double>(available.y())};
    display.visibleSize = engine::Extent{static_cast<double>(available.width()),
                                         static_cast<double>(available.height())};
    display.scaleFactor = screen.devicePixelRatio();
    return display;
}

class QtScreenInformation final : public engine::ScreenInformationPlugin {
  public:
    // Throws when Qt has no screen, whereas allDisplays answers the same state with an empty list.
    engine::Display primaryDisplay() override {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) throw engine::PluginError("screen_information: no screen");
        return describe(*screen);
    }

    std::vector<engine::Display> allDisplays() override {
        std::vector<engine::Display> displays;
        for (const QScreen* screen : QGuiApplication::screens())
            displays.push_back(describe(*screen));
        return displays;
    }

    // In Qt's desktop coordinates, the same space as visiblePosition, so the two can be compared
    // directly.
    engine::Point cursorScreenPoint() override {
        const QPoint point = QCursor::pos();
        return {static_cast<double>(point.x()), static_cast<double>(point.y())};
    }
};

}  // namespace

extern "C" void screen_information_plugin_register(EnginePluginRegistrarRef ref) {
    if (ref == nullptr) return;
    engine::PluginRegistrar::from(ref).setPlugin(std::make_unique<QtScreenInformation>());
}
