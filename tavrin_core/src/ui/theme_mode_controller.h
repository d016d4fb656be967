#pragma once

#include <QFuture>
#include <QObject>
#include <memory>

#include "services/settings_service.h"
#include "ui/theme_mode.h"

namespace tavrin {

// Owns the current theme mode, read from "themeMode" when made and saved on every change.
class ThemeModeController : public QObject {
    Q_OBJECT

  public:
    // Reads the saved mode (system unless exactly "light" or "dark"); writes nothing.
    explicit ThemeModeController(std::shared_ptr<SettingsService> settings);

    ThemeMode state() const { return state_; }

    // The next mode (system, light, dark, system), set and saved.
    QFuture<void> toggle();

    // Switches at once, then saves; the future fails when the save does.
    QFuture<void> set(ThemeMode mode);

  signals:
    void changed();

  private:
    std::shared_ptr<SettingsService> settings_;
    ThemeMode state_;
};

}  // namespace tavrin
