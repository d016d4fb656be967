// A test engine for the Windows host: implements the engine's C interface without any UI
// toolkit. It records every call in the event log (event_log.h), finishes each requested frame by
// itself through a posted message (a hidden window gets no paint message), and is steered by
// environment variables:
//   TEST_ENGINE_FAIL       "engine" or "view": that creation fails.
//   TEST_ENGINE_SCENARIO   comma-separated steps run after the first frame (see RunStep).
//   TEST_ENGINE_CLOSE      "1": close the window after the first frame and the steps.
#include <windows.h>

#include <shellscalingapi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine_api.h"
#include "event_log.h"

using test_support::LogEvent;

// The engine keeps one of these for each plug-in name. Its address is what the host and the
// plug-ins receive, so it must not move or be freed while the engine lives.
struct EnginePluginRegistrarOpaque {
    std::string name;
};

// State of one engine. The caller of engine_create owns it until engine_view_controller_create
// takes it over; from then on the controller deletes it.
struct EngineOpaque {
    // Runs at most once for each time it is set: FinishFrame clears it together with its data
    // before calling it.
    EngineCallback next_frame_callback = nullptr;
    void* next_frame_data = nullptr;
    // Held by pointer and freed with the engine, so a registrar handed out stays valid for as long
    // as the engine does.
    std::map<std::string, std::unique_ptr<EnginePluginRegistrarOpaque>> registrars;
    // Steps still to run after the first frame, and whether to close the window then.
    std::vector<std::string> steps;
    bool close_after_first_frame = false;
    // Keeps the steps and the closing to one run, however many frames follow.
    bool first_frame_done = false;
    // While set, the engine claims the test messages for itself.
    bool claim_messages = false;
};

// Lives inside its controller, so a pointer to it is valid only until the controller is destroyed.
struct EngineViewOpaque {
    HWND window = nullptr;
};

// Owns the engine and the view window. The window finds its way back here through GWLP_USERDATA.
struct EngineViewControllerOpaque {
    EngineOpaque* engine = nullptr;
    EngineViewOpaque view;
};

namespace {

constexpr wchar_t kViewClassName[] = L"TEST_ENGINE_VIEW";
// Posted to the view to finish a frame.
constexpr UINT kFrameMessage = WM_APP + 1;
// A message that only the engine may answer; answered with kClaimedResult when claimed.
constexpr UINT kCustomMessage = WM_APP + 7;
// Not 0, so the log can tell the engine's own answer from the 0 that default handling gives.
constexpr LRESULT kClaimedResult = 4242;

// Set in DllMain, then used to register the view class and create its windows under this library's
// module.
HMODULE this_module = nullptr;
HHOOK message_hook = nullptr;

// An unset variable and an empty one both give an empty string, so callers need not tell them
// apart.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Empty pieces are dropped but spaces are kept: "resize,,dpi" gives two steps, while "resize, dpi"
// gives "resize" and " dpi", which RunStep reports as unknown.
std::vector<std::string> SplitSteps(const std::string& text) {
    std::vector<std::string> steps;
    std::stringstream stream(text);
    std::string step;
    while (std::getline(stream, step, ',')) {
        if (!step.empty()) steps.push_back(step);
    }
    return steps;
}

// Passing null for %s is undefined behaviour, so every optional C string goes through here before
// it is logged.
const char* Text(const char* text) {
    return text == nullptr ? "(null)" : text;
}

// Where the focus is, as seen from the view.
const char* FocusName(HWND view) {
    // GetFocus sees only windows of the calling thread's message queue, so focus held elsewhere
    // also counts as "none".
    HWND focus = GetFocus();
    if (focus == nullptr) return "none";
    if (focus == view) return "view";
    if (focus == GetParent(view)) return "window";
    return "other";
}

RECT RectInParent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // A RECT has the layout of two POINTs, so one call turns both corners from screen coordinates
    // into the parent's client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Logs the window in screen coordinates with its frame, the client area as a bare size, and the
// view relative to that client area. A view that fills an 800x600 client area therefore reads
// client=800x600 view=0,0,800x600.
void LogGeometry(const char* event, HWND view) {
    HWND window = GetParent(view);
    RECT frame{};
    GetWindowRect(window, &frame);
    RECT client{};
    // A client rectangle starts at 0,0, so right and bottom are its width and height.
    GetClientRect(window, &client);
    const RECT placed = RectInParent(view);
    LogEvent("%s window=%ld,%ld,%ldx%ld client=%ldx%ld view=%ld,%ld,%ldx%ld", event, frame.left,
             frame.top, frame.right - frame.left, frame.bottom - frame.top, client.right,
             client.bottom, placed.left, placed.top, placed.right - placed.left,
             placed.bottom - placed.top);
}

// One step of TEST_ENGINE_SCENARIO, sending the host window a message of the kind the system
// would send, and recording what became of it.
void RunStep(EngineOpaque& engine, HWND view, const std::string& step) {
    // The host's window is found as the view's parent, so the steps need a view that the host has
    // already adopted.
    HWND window = GetParent(view);
    if (step == "resize") {
        // 900x650 is the outer size, frame included. The size messages are handled before
        // SetWindowPos returns, so the geometry logged next already shows how the host placed the
        // view.
        SetWindowPos(window, nullptr, 0, 0, 900, 650, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        LogGeometry("resized", view);
    } else if (step == "activate") {
        // Focus is moved off the view first; otherwise focus_after=view would not show that the
        // host's WM_ACTIVATE handling had put it there.
        SetFocus(window);
        const char* before = FocusName(view);
        SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
        LogEvent("activated focus_before=%s focus_after=%s", before, FocusName(view));
    } else if (step == "dpi") {
        // A host that takes the suggested rectangle is logged as window=40,50,1000x700. 120 DPI is
        // 125% of the standard 96. The message is sent, not posted, so this local outlives its
        // use.
        RECT suggested{40, 50, 40 + 1000, 50 + 700};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(120, 120),
                     reinterpret_cast<LPARAM>(&suggested));
        LogGeometry("dpi_changed", view);
    } else if (step == "font") {
        SendMessageW(window, WM_FONTCHANGE, 0, 0);
        LogEvent("font_change_sent");
    } else if (step == "colorization") {
        SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        LogEvent("colorization_change_sent");
    } else if (step == "custom") {
        // Gives 4242 when the host offers the message to an engine that is claiming and returns
        // its result.
        const LRESULT result = SendMessageW(window, kCustomMessage, 0, 0);
        LogEvent("custom_message result=%lld", static_cast<long long>(result));
    } else if (step == "claim") {
        // Affects only the steps after it: "claim,custom" offers the custom message to a claiming
        // engine, "custom,claim" does not.
        engine.claim_messages = true;
        LogEvent("claiming_messages");
    } else {
        // Leaves a misspelt step visible in the log instead of skipping it silently.
        LogEvent("unknown_step %s", step.c_str());
    }
}

// Runs for each frame message: first the pending callback, then, on the first frame only, the
// state of the host window, the scenario steps and the optional close. The steps thus see whatever
// the callback did, such as showing the window.
void FinishFrame(EngineViewControllerOpaque& controller) {
    EngineOpaque& engine = *controller.engine;
    HWND view = controller.view.window;
    LogEvent("frame");
    if (engine.next_frame_callback != nullptr) {
        // Run once: taken before the call, so that a callback may set the next one.
        EngineCallback callback = engine.next_frame_callback;
        void* data = engine.next_frame_data;
        engine.next_frame_callback = nullptr;
        engine.next_frame_data = nullptr;
        callback(data);
        LogEvent("next_frame_callback_ran window_visible=%d",
                 IsWindowVisible(GetParent(view)) ? 1 : 0);
    }
    if (engine.first_frame_done) return;
    // Set before the steps, because they send messages to the host, and a frame finished as a
    // result must not start the scenario again.
    engine.first_frame_done = true;
    HWND window = GetParent(view);
    wchar_t title[64] = L"";
    GetWindowTextW(window, title, 64);
    wchar_t class_name[64] = L"";
    GetClassNameW(window, class_name, 64);
    LogEvent("first_frame title=%ls class=%ls class_icon=%d", title, class_name,
             GetClassLongPtrW(window, GCLP_HICON) != 0 ? 1 : 0);
    LogGeometry("first_frame_geometry", view);
    for (const std::string& step : engine.steps) RunStep(engine, view, step);
    // Posted, not sent, so that the host handles the close after this function has returned.
    // Handled at once, it could destroy the controller and engine still in use here.
    if (engine.close_after_first_frame) PostMessageW(window, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kFrameMessage) {
        auto* controller =
            reinterpret_cast<EngineViewControllerOpaque*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The pointer is null until engine_view_controller_create has stored it.
        if (controller != nullptr) FinishFrame(*controller);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Sees every message that the thread's message loop retrieves, the quit message included, so
// that the log shows when the host's loop ends.
LRESULT CALLBACK GetMessageHook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const MSG*>(lparam);
    // For HC_ACTION, lparam points to the retrieved message; the code is tested first because that
    // need not hold otherwise. The wParam of WM_QUIT is the exit code given to PostQuitMessage.
    if (code == HC_ACTION && message->message == WM_QUIT) {
        LogEvent("quit_retrieved exit_code=%llu", static_cast<unsigned long long>(message->wParam));
    }
    return CallNextHookEx(message_hook, code, wparam, lparam);
}

// Doubles as the list of messages the engine can claim: null means that the message is left to the
// host.
const char* MessageName(UINT message) {
    switch (message) {
        case WM_SIZE:
            return "size";
        case WM_ACTIVATE:
            return "activate";
        case WM_DPICHANGED:
            return "dpi_changed";
        case WM_FONTCHANGE:
            return "font_change";
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            return "colorization_change";
        case kCustomMessage:
            return "custom";
        default:
            return nullptr;
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    // Runs as the library loads, before any engine function can be called, so the handle is ready
    // for the view class.
    if (reason == DLL_PROCESS_ATTACH) this_module = module;
    return TRUE;
}

// Logs the whole project before any failure is simulated, so a failing run still shows what the
// host passed. The scenario variables are read here, once for each engine.
EngineRef engine_create(const EngineProject* project) {
    LogEvent(
        "engine_create struct_size_ok=%d assets=\"%s\" icu=\"%s\" app=\"%s\" entry=\"%s\" "
        "argc=%d argv=%s gpu=%d policy=%d",
        project->struct_size == sizeof(EngineProject) ? 1 : 0, Text(project->assets_path),
        Text(project->icu_data_path), Text(project->app_library_path), Text(project->entry_point),
        project->entry_point_argc, project->entry_point_argv == nullptr ? "null" : "set",
        project->gpu_preference, project->ui_thread_policy);
    // The count alone bounds this loop, so argv must hold at least that many entries; a null entry
    // is logged as "(null)".
    for (int i = 0; i < project->entry_point_argc; ++i) {
        LogEvent("engine_create_argument %d \"%s\"", i, Text(project->entry_point_argv[i]));
    }
    if (Environment("TEST_ENGINE_FAIL") == "engine") {
        LogEvent("engine_create failed");
        return nullptr;
    }
    auto* engine = new EngineOpaque;
    engine->steps = SplitSteps(Environment("TEST_ENGINE_SCENARIO"));
    engine->close_after_first_frame = Environment("TEST_ENGINE_CLOSE") == "1";
    // Installed once, for the thread that creates the first engine, which must be the one running
    // the message loop for its quit message to be seen. Later engines share the hook.
    if (message_hook == nullptr) {
        message_hook =
            SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
    }
    return engine;
}

// For an engine that no view controller has taken over; a controller deletes its own, and a second
// delete would free it twice.
bool engine_destroy(EngineRef engine) {
    LogEvent("engine_destroy");
    delete engine;
    return true;
}

// Takes over a non-null engine whatever the outcome: on success the controller owns it, on failure
// it is deleted here. The caller must not destroy it afterwards in either case.
EngineViewControllerRef engine_view_controller_create(int width, int height, EngineRef engine) {
    LogEvent("engine_view_controller_create width=%d height=%d engine=%s", width, height,
             engine == nullptr ? "null" : "set");
    if (engine == nullptr) return nullptr;
    // A failed creation ends the engine that it was to take over.
    if (Environment("TEST_ENGINE_FAIL") == "view") {
        LogEvent("engine_view_controller_create failed, engine ended");
        delete engine;
        return nullptr;
    }
    WNDCLASSW view_class{};
    view_class.lpfnWndProc = ViewProcedure;
    view_class.hInstance = this_module;
    view_class.lpszClassName = kViewClassName;
    // The result is not needed: when the class is already registered this call fails, and
    // CreateWindowExW uses the existing class.
    RegisterClassW(&view_class);
    // Like a real engine's view: a child window, parked under the message-only window until the
    // host adopts it.
    HWND window = CreateWindowExW(0, kViewClassName, L"view", WS_CHILD | WS_VISIBLE, 0, 0, width,
                                  height, HWND_MESSAGE, nullptr, this_module, nullptr);
    if (window == nullptr) {
        LogEvent("engine_view_controller_create no_window error=%lu, engine ended", GetLastError());
        delete engine;
        return nullptr;
    }
    auto* controller = new EngineViewControllerOpaque;
    controller->engine = engine;
    controller->view.window = window;
    // Links the window to its controller, without which ViewProcedure would drop the frame
    // messages.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    return controller;
}

void engine_view_controller_destroy(EngineViewControllerRef controller) {
    // Read before the view is destroyed, while it still has a parent, so the log shows whether the
    // host's window outlived the controller.
    HWND parent = GetParent(controller->view.window);
    LogEvent("engine_view_controller_destroy host_window_exists=%d",
             parent != nullptr && IsWindow(parent) ? 1 : 0);
    // Goes before the deletes: no frame message can then reach a freed controller through the
    // window.
    DestroyWindow(controller->view.window);
    delete controller->engine;
    delete controller;
}

// The engine is only lent; the controller still owns it.
EngineRef engine_view_controller_get_engine(EngineViewControllerRef controller) {
    LogEvent("engine_view_controller_get_engine");
    return controller->engine;
}

EngineViewRef engine_view_controller_get_view(EngineViewControllerRef controller) {
    LogEvent("engine_view_controller_get_view");
    return &controller->view;
}

void engine_view_controller_force_redraw(EngineViewControllerRef controller) {
    HWND view = controller->view.window;
    HWND window = GetParent(view);
    // view_adopted is 1 only when the view's direct parent is also its root window, so a view
    // nested deeper counts as not adopted.
    LogEvent("engine_view_controller_force_redraw view_adopted=%d window_visible=%d focus=%s",
             GetAncestor(view, GA_ROOT) == window ? 1 : 0, IsWindowVisible(window) ? 1 : 0,
             FocusName(view));
    // Posted, so the frame finishes once the host is back in its message loop. A callback set
    // right after this call is therefore still in time for it.
    PostMessageW(view, kFrameMessage, 0, 0);
}

bool engine_view_controller_offer_window_message(EngineViewControllerRef controller,
                                                 void* /*window*/, uint32_t message,
                                                 uintptr_t /*wparam*/, intptr_t /*lparam*/,
                                                 intptr_t* result) {
    // Claims a message only after the "claim" step and only if MessageName knows it. The result is
    // written only when true is returned: 4242 for the custom message, 0 for the others.
    const char* name = MessageName(message);
    if (!controller->engine->claim_messages || name == nullptr) return false;
    LogEvent("engine_claimed %s", name);
    *result = message == kCustomMessage ? kClaimedResult : 0;
    return true;
}

void* engine_view_get_native_window(EngineViewRef view) {
    LogEvent("engine_view_get_native_window");
    return view->window;
}

EnginePluginRegistrarRef engine_get_plugin_registrar(EngineRef engine, const char* plugin_name) {
    // The lookup inserts an empty entry for a new name, and the next line fills it. Asking again
    // for the same name returns the same registrar; a null name is filed under "(null)".
    std::unique_ptr<EnginePluginRegistrarOpaque>& registrar = engine->registrars[Text(plugin_name)];
    if (!registrar) registrar.reset(new EnginePluginRegistrarOpaque{Text(plugin_name)});
    // The plug-in stubs log the address they receive in the same %p form, so a test can match each
    // registration to its name.
    LogEvent("engine_get_plugin_registrar name=%s registrar=%p", Text(plugin_name),
             static_cast<void*>(registrar.get()));
    return registrar.get();
}

// Replaces a callback that is still pending, and null cancels it. The data must stay valid until
// the callback has run.
void engine_set_next_frame_callback(EngineRef engine, EngineCallback callback, void* user_data) {
    LogEvent("engine_set_next_frame_callback callback=%s", callback == nullptr ? "null" : "set");
    engine->next_frame_callback = callback;
    engine->next_frame_data = user_data;
}

void engine_reload_system_fonts(EngineRef /*engine*/) {
    LogEvent("engine_reload_system_fonts");
}

uint32_t engine_get_monitor_dpi(void* monitor) {
    UINT dpi_x = 96;
    UINT dpi_y = 96;
    if (FAILED(
            GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) {
        // Restores 96, the DPI of 100% scaling, whatever the failed call left in the variable.
        dpi_x = 96;
    }
    LogEvent("engine_get_monitor_dpi monitor=%s dpi=%u", monitor == nullptr ? "null" : "set",
             dpi_x);
    return dpi_x;
}

void engine_resync_output_streams(void) {
    LogEvent("engine_resync_output_streams");
}
