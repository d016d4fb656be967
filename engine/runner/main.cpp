// wendmark on Linux: does what the Windows host does there. It describes the project in the
// folder "data" beside the program, creates the engine and its view, registers the plug-ins,
// shows the window after the first frame and runs until the window closes.
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QWindow>
#include <iostream>
#include <vector>

#include "engine_api.h"
#include "engine_plugins.h"

namespace {

struct PluginLibrary {
    const char* name;
    EnginePluginRegisterFunction registerWith;
};

// The host's order.
const PluginLibrary pluginLibraries[] = {
    {kFileSelectionPluginName, file_selection_plugin_register},
    {kScreenInformationPluginName, screen_information_plugin_register},
    {kWindowManagementPluginName, window_management_plugin_register},
};

// The window the host asks for, in unscaled pixels.
constexpr int windowX = 10;
constexpr int windowY = 10;
constexpr int windowWidth = 1280;
constexpr int windowHeight = 720;

void showWindow(void* window) {
    static_cast<QWindow*>(window)->show();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> arguments(argv + 1, argv + argc);
    EngineProject project{};
    project.struct_size = sizeof(EngineProject);
    project.assets_path = "data/ui_assets";
    project.icu_data_path = "data/icudtl.dat";
    project.app_library_path = "data/app.so";
    project.entry_point = nullptr;
    project.entry_point_argc = static_cast<int>(arguments.size());
    project.entry_point_argv = arguments.empty() ? nullptr : arguments.data();

    EngineRef engine = engine_create(&project);
    EngineViewControllerRef controller = nullptr;
    if (engine != nullptr) {
        const double scale = engine_get_monitor_dpi(nullptr) / 96.0;
        controller = engine_view_controller_create(static_cast<int>(windowWidth * scale),
                                                   static_cast<int>(windowHeight * scale), engine);
    }
    if (controller == nullptr) {
        std::cerr << "Failed to create view controller.\n";
        return 1;
    }
    engine = engine_view_controller_get_engine(controller);
    for (const auto& plugin : pluginLibraries) {
        plugin.registerWith(engine_get_plugin_registrar(engine, plugin.name));
    }
    auto* window = static_cast<QWindow*>(
        engine_view_get_native_window(engine_view_controller_get_view(controller)));
    window->setTitle(QStringLiteral("wendmark"));
    // The program's icon, as the Windows host carries it in its resources.
    const QString icon = QCoreApplication::applicationDirPath() + QStringLiteral("/data/icon.png");
    if (QFile::exists(icon)) QGuiApplication::setWindowIcon(QIcon(icon));
    window->setPosition(windowX, windowY);
    engine_set_next_frame_callback(engine, showWindow, window);
    engine_view_controller_force_redraw(controller);

    const int exitCode = QGuiApplication::exec();
    engine_view_controller_destroy(controller);
    return exitCode;
}
