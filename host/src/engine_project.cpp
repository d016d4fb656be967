/*
 * Derives the engine's three relative paths by appending fixed names to the data folder.
 */
#include "engine_project.h"

namespace host {

EngineProject::EngineProject(const std::wstring& data_folder)
    : assets_path_(data_folder + L"\\ui_assets"),
      icu_data_path_(data_folder + L"\\icudtl.dat"),
      app_library_path_(data_folder + L"\\app.so") {}

}  // namespace host
