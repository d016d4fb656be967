// A small app library for the engine's tests: records how it was started and shows one item.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <string>
#include <vector>

#include "engine/plugin.h"
#include "engine_app.h"
#include "engine_plugins.h"

namespace {

void start(engine::AppHost* host, int argc, const char* const* argv, const char* how) {
    std::vector<std::string> seen{how};
    for (int i = 0; i < argc; ++i) seen.emplace_back(argv[i]);
    // What the test reads back: the arguments and whether the plug-in was there already.
    seen.emplace_back(host->plugin(kWindowManagementPluginName) != nullptr ? "plugin"
                                                                           : "no plugin");
    QQmlComponent component(&host->qmlEngine());
    component.setData("import QtQuick\nRectangle { color: \"#336699\" }", QUrl());
    auto* item = qobject_cast<QQuickItem*>(component.create());
    std::string joined;
    for (const auto& s : seen) joined += (joined.empty() ? "" : " ") + s;
    item->setObjectName(QString::fromStdString(joined));
    host->setContent(item);
}

}  // namespace

extern "C" ENGINE_EXPORT void engine_app_main(engine::AppHost* host, int argc,
                                              const char* const* argv) {
    start(host, argc, argv, "default");
}

extern "C" ENGINE_EXPORT void custom_entry(engine::AppHost* host, int argc,
                                           const char* const* argv) {
    start(host, argc, argv, "custom");
}
