#pragma once

// Small helpers shared by the Win32 platform files. Win32 only, free of Qt.
#ifdef _WIN32

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::win32 {

// A system DLL opened from the system folder only, freed on every path out of its scope.
class SystemLibrary {
  public:
    explicit SystemLibrary(const wchar_t* name)
        : module_(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
    ~SystemLibrary() {
        if (module_) FreeLibrary(module_);
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    HMODULE module() const { return module_; }

    // The function's address cast to its type, or null.
    template <typename Fn>
    Fn function(const char* name) const {
        if (!module_) return nullptr;
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

  private:
    HMODULE module_;
};

// UTF-8 to UTF-16 and back; absent on malformed input.
std::optional<std::wstring> widen(std::string_view text);
std::optional<std::string> narrow(std::wstring_view text);

}  // namespace tavrin::win32

#endif
