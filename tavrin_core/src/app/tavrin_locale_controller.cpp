/*
 * Decides the interface language at construction from the environment, the saved setting, the
 * installer and the system, then holds it as the current state. Later changes go through `set`,
 * which notifies listeners and saves the code.
 */
#include "app/tavrin_locale_controller.h"

#include <cstdlib>

#include "platform/installer_language.h"
#include "platform/system_locale.h"

namespace tavrin {

namespace {

constexpr char kLocaleKey[] = "locale";

// The result points into `text`, which must outlive it; hence the named locals in `buildLocale`.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

}  // namespace

TavrinLocaleSources TavrinLocaleSources::platform() {
    return {
        []() -> std::optional<std::string> {
            const char* value = std::getenv("TAVRIN_LOCALE");
            if (!value) return std::nullopt;
            return std::string(value);
        },
        [](const std::string& id) { return readInstallerLanguage(id); },
        [] { return systemLocaleName(); },
    };
}

// `buildLocale` already uses `settings_`, so that member has to be initialised before `state_`.
TavrinLocaleController::TavrinLocaleController(std::shared_ptr<SettingsService> settings,
                                               std::string appId, TavrinLocaleSources sources)
    : settings_(std::move(settings)), state_(buildLocale(appId, sources)) {}

TavrinLocale TavrinLocaleController::buildLocale(const std::string& appId,
                                                 const TavrinLocaleSources& sources) {
    const std::optional<std::string> stored = settings_->getString(kLocaleKey);
    // The registry is consulted only while nothing is saved.
    const std::optional<std::string> installer = stored ? std::nullopt : sources.installer(appId);
    const std::optional<std::string> environment = sources.environment();
    const std::optional<std::string> system = sources.system();
    const TavrinLocale result =
        resolveLocale(view(environment), view(installer), view(stored), view(system));
    // The first start's decision is kept whatever its source; nobody waits for the write.
    if (!stored) settings_->setString(kLocaleKey, std::string(localeCode(result)));
    return result;
}

// The state changes before the signal, so listeners read the new language. They do not wait for
// the write, whose outcome only the returned future carries.
QFuture<void> TavrinLocaleController::set(TavrinLocale locale) {
    state_ = locale;
    emit changed();
    return settings_->setString(kLocaleKey, std::string(localeCode(locale)));
}

}  // namespace tavrin
