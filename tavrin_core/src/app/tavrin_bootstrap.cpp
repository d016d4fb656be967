#include "app/tavrin_bootstrap.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/app_providers.h"
#include "platform/app_data_folder.h"
#include "services/json_settings_service.h"

namespace tavrin {

namespace fs = std::filesystem;

const char* const TavrinBootstrap::rootViewUrl = "qrc:/Tavrin/TavrinApp.qml";

namespace {

constexpr const char* frameFolder = "Tavrin";

struct SettingsLocation {
    std::string folder;
    // Set when the folder lies in the shared temporary folder, which other users can write to.
    std::optional<fs::path> sharedBase;
};

SettingsLocation settingsLocation(const std::string& id) {
    const char* dataDir = std::getenv("TAVRIN_DATA_DIR");
    if (dataDir != nullptr && *dataDir != '\0') return {(fs::path(dataDir) / id).string(), {}};
    if (auto base = platform::userAppDataFolder()) {
        return {(*base / frameFolder / id).string(), {}};
    }
    const fs::path temp = platform::systemTempFolder();
    return {(temp / frameFolder / id).string(), temp};
}

// The desktop knows the window as the program's, not as the runner's: by its id as the
// application and desktop-file name, and on X11 as both parts of its window class (the instance
// part is read once, when the first window is made, so this runs before the window shows).
void applyProgramIdentity(const AppSpec& appSpec) {
    const QString id = QString::fromStdString(appSpec.id);
    QCoreApplication::setApplicationName(id);
    QGuiApplication::setDesktopFileName(id);
    if (!qEnvironmentVariableIsSet("RESOURCE_NAME")) qputenv("RESOURCE_NAME", id.toUtf8());
}

void applyWindowOptions(engine::AppHost& host, const AppSpec& appSpec) {
    // Every failure here is swallowed: the window then keeps what the host gave it.
    try {
        WindowManager window(host);
        window.ensureInitialized();
        window.waitUntilReadyToShow(TavrinBootstrap::windowOptions(appSpec), [&host] {
            try {
                WindowManager shown(host);
                shown.show();
                shown.focus();
            } catch (...) {
                // Nobody waits for the showing; its failure is nobody's to report.
            }
        });
    } catch (...) {
    }
}

QString componentErrors(const QQmlComponent& component) {
    QString text;
    for (const auto& error : component.errors()) text += error.toString() + QLatin1Char('\n');
    return text.trimmed();
}

QQuickItem* createRootView(QQmlEngine& engine, QQmlComponent* home) {
    QQmlComponent root(&engine, QUrl(QString::fromLatin1(TavrinBootstrap::rootViewUrl)));
    QObject* made =
        root.createWithInitialProperties({{QStringLiteral("home"), QVariant::fromValue(home)}});
    auto* item = qobject_cast<QQuickItem*>(made);
    if (item == nullptr) {
        delete made;
        throw std::runtime_error("cannot create the root view: " +
                                 componentErrors(root).toStdString());
    }
    return item;
}

}  // namespace

WindowOptions TavrinBootstrap::windowOptions(const AppSpec& appSpec) {
    WindowOptions options;
    options.size = engine::Extent{appSpec.windowSize.width, appSpec.windowSize.height};
    options.center = true;
    options.minimumSize = engine::Extent{appSpec.minWindowSize.width, appSpec.minWindowSize.height};
    options.backgroundColor = 0x00000000;
    options.skipTaskbar = false;
    options.title = appSpec.name;
    options.titleBarStyle = engine::TitleBarStyle::normal;
    options.windowButtonVisible = true;
    return options;
}

std::string TavrinBootstrap::settingsDirectory(const std::string& id) {
    return settingsLocation(id).folder;
}

void TavrinBootstrap::run(engine::AppHost& host, const AppSpec& appSpec, const HomeBuilder& home,
                          std::vector<Override> extraOverrides) {
    QQmlEngine& qml = host.qmlEngine();
    applyProgramIdentity(appSpec);
    // The frame's QML modules are found under qrc:/<URI>/.
    qml.addImportPath(QStringLiteral("qrc:/"));

    applyWindowOptions(host, appSpec);

    const SettingsLocation location = settingsLocation(appSpec.id);
    if (location.sharedBase) {
        platform::ensurePrivateFolder(*location.sharedBase, {frameFolder, appSpec.id});
    }
    auto store = std::make_shared<JsonSettingsService>(location.folder);

    std::vector<Override> overrides{
        appSpecProvider.overrideWithValue(std::make_shared<const AppSpec>(appSpec)),
        settingsServiceProvider.overrideWithValue(store),
        appHostProvider.overrideWithValue(
            std::shared_ptr<engine::AppHost>(&host, [](engine::AppHost*) {}))};
    for (auto& extra : extraOverrides) overrides.push_back(std::move(extra));
    // The scope lives as long as the QML engine: until the engine ends.
    auto* scope = new ProviderScope(std::move(overrides), &qml);
    scope->attachTo(qml);

    QQmlComponent* homeView = home ? home(BuildContext{*scope, qml}) : nullptr;
    host.setContent(createRootView(qml, homeView));
}

}  // namespace tavrin
