#pragma once

#include <string>
#include <vector>

namespace host {

// What the engine is to run. The paths are relative and passed on unresolved: resolving them, and
// the meaning of the two numbers, is the engine's business.
class EngineProject {
  public:
    // The project of the app whose files lie in `data_folder`: the engine's assets folder, its ICU
    // data file and the app library.
    explicit EngineProject(const std::wstring& data_folder);

    const std::wstring& assets_path() const { return assets_path_; }
    const std::wstring& icu_data_path() const { return icu_data_path_; }
    const std::wstring& app_library_path() const { return app_library_path_; }
    // Empty: the app library's default entry point.
    const std::string& entry_point() const { return entry_point_; }
    // UTF-8 texts handed to the entry point.
    const std::vector<std::string>& entry_point_arguments() const { return entry_point_arguments_; }
    int gpu_preference() const { return gpu_preference_; }
    int ui_thread_policy() const { return ui_thread_policy_; }

    void set_entry_point_arguments(std::vector<std::string> arguments) {
        entry_point_arguments_ = std::move(arguments);
    }

  private:
    std::wstring assets_path_;
    std::wstring icu_data_path_;
    std::wstring app_library_path_;
    std::string entry_point_;
    std::vector<std::string> entry_point_arguments_;
    int gpu_preference_ = 0;
    int ui_thread_policy_ = 0;
};

}  // namespace host
