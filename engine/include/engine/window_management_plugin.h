// The native part of the window-management plug-in: primitive operations on the engine's window.
// Each either completes or throws PluginError.
#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/plugin.h"

namespace engine {

enum class TitleBarStyle { normal, hidden };

class ENGINE_EXPORT WindowManagementPlugin : public Plugin {
  public:
    ~WindowManagementPlugin() override;

    virtual void ensureInitialized() = 0;
    // Returns once the native window exists and can be shown.
    virtual void waitUntilReadyToShow() = 0;
    virtual void setTitleBarStyle(TitleBarStyle style, bool windowButtonVisible) = 0;
    virtual bool isFullScreen() = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isMaximized() = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() = 0;
    virtual void restore() = 0;
    virtual void setSize(Extent size) = 0;
    // The window's outer size.
    virtual Extent getSize() = 0;
    // Places the window's outer top-left corner.
    virtual void setPosition(Point position) = 0;
    virtual void setMinimumSize(Extent size) = 0;
    virtual void setBackgroundColor(std::uint32_t argb) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // Shows the window as the active one, restoring it first when minimised.
    virtual void show() = 0;
    virtual void focus() = 0;
};

}  // namespace engine
