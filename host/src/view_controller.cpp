/*
 * Wraps the engine's C interface for one view. Create turns the project into the engine's own
 * structure, starts the engine and gives it to a new view controller; the other methods pass the
 * stored handle on. An instance exists only with a non-null handle, which its destructor destroys.
 */
#include "view_controller.h"

#include <iostream>
#include <string>
#include <vector>

#include "text_conversion.h"

namespace host {

std::unique_ptr<ViewController> ViewController::Create(int width, int height,
                                                       const EngineProject& project) {
    // The engine copies what it needs during its creation; these only have to live until then.
    const std::string assets_path = Utf16ToUtf8(project.assets_path().c_str());
    const std::string icu_data_path = Utf16ToUtf8(project.icu_data_path().c_str());
    const std::string app_library_path = Utf16ToUtf8(project.app_library_path().c_str());
    // Holds pointers into the project's own strings, so the project has to stay unchanged while
    // the engine is created.
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entry_point_arguments()) {
        arguments.push_back(argument.c_str());
    }

    ::EngineProject properties{};
    properties.struct_size = sizeof(properties);
    properties.assets_path = assets_path.c_str();
    properties.icu_data_path = icu_data_path.c_str();
    properties.app_library_path = app_library_path.c_str();
    properties.entry_point = project.entry_point().c_str();
    properties.entry_point_argc = static_cast<int>(arguments.size());
    // Without arguments the engine gets a count of 0 and a null array.
    properties.entry_point_argv = arguments.empty() ? nullptr : arguments.data();
    properties.gpu_preference = project.gpu_preference();
    properties.ui_thread_policy = project.ui_thread_policy();

    // Stays null when either step fails, so the one check below covers both.
    EngineViewControllerRef controller = nullptr;
    // The view controller takes the engine over, also when its creation fails.
    if (EngineRef engine = engine_create(&properties)) {
        controller = engine_view_controller_create(width, height, engine);
    }
    if (controller == nullptr) {
        std::cerr << "Failed to create view controller." << std::endl;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ViewController>(new ViewController(controller));
}

ViewController::~ViewController() {
    engine_view_controller_destroy(controller_);
}

EngineRef ViewController::engine() const {
    return engine_view_controller_get_engine(controller_);
}

EngineViewRef ViewController::view() const {
    return engine_view_controller_get_view(controller_);
}

void ViewController::ForceRedraw() {
    engine_view_controller_force_redraw(controller_);
}

bool ViewController::HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam, LRESULT* result) {
    intptr_t engine_result = 0;
    // On false, `result` is left untouched and the caller goes on with its own handling.
    if (!engine_view_controller_offer_window_message(controller_, window, message, wparam, lparam,
                                                     &engine_result)) {
        return false;
    }
    *result = engine_result;
    return true;
}

}  // namespace host
