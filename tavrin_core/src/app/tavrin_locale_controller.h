#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/tavrin_locale.h"
#include "services/settings_service.h"

namespace tavrin {

// Where the first start looks for the language besides the saved choice.
struct TavrinLocaleSources {
    std::function<std::optional<std::string>()> environment;  // TAVRIN_LOCALE
    std::function<std::optional<std::string>(const std::string& id)> installer;
    std::function<std::optional<std::string>()> system;

    // The real ones: the environment, the installer's registry value, the system's locale.
    static TavrinLocaleSources platform();
};

// Owns the current interface language: decided once when made, changed only through set.
class TavrinLocaleController : public QObject {
    Q_OBJECT

  public:
    // Decides the language: TAVRIN_LOCALE, the saved "locale", the installer's choice (read only
    // when nothing is saved), the system's locale, English. A first start saves its decision.
    TavrinLocaleController(std::shared_ptr<SettingsService> settings, std::string appId,
                           TavrinLocaleSources sources = TavrinLocaleSources::platform());

    TavrinLocale state() const { return state_; }

    // Switches at once, then saves; the future fails when the save does.
    QFuture<void> set(TavrinLocale locale);

  signals:
    void changed();

  private:
    TavrinLocale buildLocale(const std::string& appId, const TavrinLocaleSources& sources);

    std::shared_ptr<SettingsService> settings_;
    TavrinLocale state_;
};

}  // namespace tavrin
