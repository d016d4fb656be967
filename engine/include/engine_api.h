// The engine's flat C interface: what a host program (the Linux runner here, the Windows host
// there) calls to start the UI engine with an app library, give it a view and run it.
//
// Plain C so that the mingw-built Windows host and the Qt engine share one header. Native window
// handles travel as void*: an HWND on Windows; on Linux the view's QWindow.
#ifndef ENGINE_API_H
#define ENGINE_API_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(ENGINE_BUILDING_LIBRARY)
#define ENGINE_EXPORT __declspec(dllexport)
#else
#define ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EngineOpaque* EngineRef;
typedef struct EngineViewControllerOpaque* EngineViewControllerRef;
typedef struct EngineViewOpaque* EngineViewRef;
typedef struct EnginePluginRegistrarOpaque* EnginePluginRegistrarRef;

// What the engine runs. Paths may be relative: the engine resolves them against the folder of
// the running program. Strings are UTF-8 and only need to live during engine_create.
typedef struct {
    // sizeof(EngineProject), so that the struct can grow.
    size_t struct_size;
    // Folder of the engine's assets (fonts and other files the app reads at run time).
    const char* assets_path;
    // ICU data file; the Qt engine uses the system's ICU and only records it.
    const char* icu_data_path;
    // The app library that the engine loads and starts.
    const char* app_library_path;
    // Name of the app library's entry point; NULL or "" means the default entry point,
    // engine_app_main (see engine_app.h).
    const char* entry_point;
    // Arguments handed to the entry point; entry_point_argv is NULL when the count is 0.
    int entry_point_argc;
    const char** entry_point_argv;
    // Reserved for the GPU to prefer and the UI-thread policy; 0 is the default for both.
    int gpu_preference;
    int ui_thread_policy;
} EngineProject;

typedef void (*EngineCallback)(void* user_data);

// Creates the engine: the UI application, the QML engine, and the loaded app library.
// NULL on failure (the reason goes to standard error). One engine per process.
ENGINE_EXPORT EngineRef engine_create(const EngineProject* project);

// Ends an engine that no view controller has taken over. True when it was ended.
ENGINE_EXPORT bool engine_destroy(EngineRef engine);

// Creates the view (width x height in physical pixels) for the engine and takes the engine
// over, also when it fails: destroying the view controller ends the engine, and a failed creation
// (NULL) has ended it already. The app's entry point runs from the event loop after this returns,
// so the host can register its plug-ins first.
ENGINE_EXPORT EngineViewControllerRef engine_view_controller_create(int width, int height,
                                                                    EngineRef engine);

// Destroys the view and ends the engine it took over.
ENGINE_EXPORT void engine_view_controller_destroy(EngineViewControllerRef controller);

ENGINE_EXPORT EngineRef engine_view_controller_get_engine(EngineViewControllerRef controller);
ENGINE_EXPORT EngineViewRef engine_view_controller_get_view(EngineViewControllerRef controller);

// Asks the view for a new frame.
ENGINE_EXPORT void engine_view_controller_force_redraw(EngineViewControllerRef controller);

// Offers a top-level window message to the engine. True when the engine handled it; *result then
// holds the value the window procedure is to return. On Linux there are no such messages and the
// answer is always false.
ENGINE_EXPORT bool engine_view_controller_offer_window_message(EngineViewControllerRef controller,
                                                               void* window, uint32_t message,
                                                               uintptr_t wparam, intptr_t lparam,
                                                               intptr_t* result);

// The native window of the view (HWND on Windows, QWindow* on Linux).
ENGINE_EXPORT void* engine_view_get_native_window(EngineViewRef view);

// The registrar for the plug-in registered under this name; the same registrar for the same name.
// NULL when it cannot be made (out of memory); the plug-ins' register functions take NULL as no
// registration.
ENGINE_EXPORT EnginePluginRegistrarRef engine_get_plugin_registrar(EngineRef engine,
                                                                   const char* plugin_name);

// Runs the callback once, on the UI thread, after the next frame that shows the app's content.
ENGINE_EXPORT void engine_set_next_frame_callback(EngineRef engine, EngineCallback callback,
                                                  void* user_data);

// Makes the engine pick up fonts installed or removed since it started.
ENGINE_EXPORT void engine_reload_system_fonts(EngineRef engine);

// Dots per inch of a monitor (HMONITOR on Windows, QScreen* or NULL for the primary screen on
// Linux); 96 means a scale of 1.
ENGINE_EXPORT uint32_t engine_get_monitor_dpi(void* monitor);

// Re-attaches the engine's output streams after the host reopened stdout and stderr.
ENGINE_EXPORT void engine_resync_output_streams(void);

#ifdef __cplusplus
}
#endif

#endif  // ENGINE_API_H
