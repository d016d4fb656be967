// The app library's entry point: starts the frame with the compressor's description and home.
#include <QtQml/qqmlextensionplugin.h>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <exception>
#include <iostream>

#include "app/tavrin_bootstrap.h"
#include "engine_app.h"
#include "tavrin_links.h"

Q_IMPORT_QML_PLUGIN(TavrinPlugin)
Q_IMPORT_QML_PLUGIN(PelmoraPlugin)

namespace {

tavrin::AppSpec pelmoraSpec() {
    return {
        .id = "pelmora",
        .name = "Pelmora",
        .version = "0.1.0",
        .vendor = "Tavrin",
        .homepage = std::string(tavrin::kTavrinSiteUrl),
        .windowSize = {1100, 760},
        .minWindowSize = {680, 480},
    };
}

// The same home view on every call.
QQmlComponent* pelmoraHome(const tavrin::BuildContext& context) {
    static QQmlComponent* home = nullptr;
    if (home == nullptr) {
        home = new QQmlComponent(
            &context.engine, QUrl(QStringLiteral("qrc:/Pelmora/PelmoraHome.qml")), &context.engine);
    }
    return home;
}

}  // namespace

extern "C" ENGINE_EXPORT void engine_app_main(engine::AppHost* host, int, const char* const*) {
    try {
        tavrin::TavrinBootstrap::run(*host, pelmoraSpec(), pelmoraHome);
    } catch (const std::exception& error) {
        // Without settings there is no UI: say why and end instead of leaving an empty window.
        std::cerr << "Pelmora could not start: " << error.what() << '\n';
        QCoreApplication::exit(1);
    }
}
