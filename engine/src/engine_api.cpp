// The flat C interface over EngineInstance and ViewController. No exception leaves it.
#include "engine_api.h"

#include <QScreen>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>

#include "view_controller.h"

using engine::EngineInstance;
using engine::ViewController;

extern "C" {

// A struct smaller than this build's EngineProject is refused because reading the later fields
// would run past its end; a larger one is accepted. The caller owns the returned engine until it
// passes it to engine_view_controller_create or engine_destroy.
EngineRef engine_create(const EngineProject* project) {
    if (project == nullptr || project->struct_size < sizeof(EngineProject)) {
        std::cerr << "engine: no project or a project of an unknown layout\n";
        return nullptr;
    }
    try {
        return (new EngineInstance(*project))->ref();
    } catch (const std::exception& error) {
        std::cerr << "engine: " << error.what() << '\n';
        return nullptr;
    }
}

// Meant for an engine no view controller has taken: after that the controller owns it, and
// deleting it here would delete it twice.
bool engine_destroy(EngineRef engine) {
    if (engine == nullptr) return false;
    delete &EngineInstance::from(engine);
    return true;
}

EngineViewControllerRef engine_view_controller_create(int width, int height, EngineRef engine) {
    if (engine == nullptr) return nullptr;
    // An engine that a view controller holds already is not ours to end.
    if (EngineInstance::from(engine).hasView()) return nullptr;
    // Ownership passes here, before the size check. From now on a null result means the engine is
    // gone as well, so the caller must not use or destroy its handle again.
    std::unique_ptr<EngineInstance> instance(&EngineInstance::from(engine));
    if (width <= 0 || height <= 0) return nullptr;
    try {
        return (new ViewController(width, height, std::move(instance)))->ref();
    } catch (const std::exception& error) {
        std::cerr << "engine: cannot create the view: " << error.what() << '\n';
        return nullptr;
    }
}

void engine_view_controller_destroy(EngineViewControllerRef controller) {
    if (controller != nullptr) delete &ViewController::from(controller);
}

// The handle is borrowed from the controller and ends with it.
EngineRef engine_view_controller_get_engine(EngineViewControllerRef controller) {
    return controller == nullptr ? nullptr : ViewController::from(controller).engine().ref();
}

EngineViewRef engine_view_controller_get_view(EngineViewControllerRef controller) {
    return controller == nullptr ? nullptr : ViewController::from(controller).viewRef();
}

void engine_view_controller_force_redraw(EngineViewControllerRef controller) {
    if (controller != nullptr) ViewController::from(controller).forceRedraw();
}

bool engine_view_controller_offer_window_message(EngineViewControllerRef, void*, uint32_t,
                                                 uintptr_t, intptr_t, intptr_t*) {
    return false;
}

// The handle is a QQuickWindow pointer in disguise. It is converted to QWindow before becoming
// void* because callers cast the result straight back to QWindow*.
void* engine_view_get_native_window(EngineViewRef view) {
    return static_cast<QWindow*>(reinterpret_cast<QQuickWindow*>(view));
}

// The first request for a name creates its registrar. The plug-ins' registration functions return
// at once on null, so a failure here just leaves that plug-in out.
EnginePluginRegistrarRef engine_get_plugin_registrar(EngineRef engine, const char* plugin_name) {
    if (engine == nullptr || plugin_name == nullptr) return nullptr;
    try {
        return EngineInstance::from(engine).registrar(plugin_name).ref();
    } catch (const std::exception& error) {
        std::cerr << "engine: no registrar for the plug-in " << plugin_name << ": " << error.what()
                  << '\n';
        return nullptr;
    }
}

void engine_set_next_frame_callback(EngineRef engine, EngineCallback callback, void* user_data) {
    if (engine != nullptr) EngineInstance::from(engine).setNextFrameCallback(callback, user_data);
}

void engine_reload_system_fonts(EngineRef engine) {
    if (engine != nullptr) EngineInstance::from(engine).reloadFonts();
}

uint32_t engine_get_monitor_dpi(void* monitor) {
    const QScreen* screen =
        monitor != nullptr ? static_cast<QScreen*>(monitor) : QGuiApplication::primaryScreen();
    if (screen == nullptr) return 96;
    // 96 stands for a ratio of 1, so 1.25 gives 120 and 2 gives 192. Rounding matters for ratios
    // such as 1.3333, where 127.9968 becomes 128 instead of 127.
    return static_cast<uint32_t>(std::lround(96.0 * screen->devicePixelRatio()));
}

void engine_resync_output_streams(void) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios_base::sync_with_stdio(true);
    // A stream that has failed once ignores further writes until its error state is cleared.
    std::cout.clear();
    std::cerr.clear();
}

}  // extern "C"
