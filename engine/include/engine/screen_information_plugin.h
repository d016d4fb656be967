// The native part of the screen-information plug-in: the displays and the pointer position.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/plugin.h"

namespace engine {

struct Display {
    std::string id;
    std::string name;
    // Full size of the display.
    Extent size;
    // The part not covered by panels and docks, when the system reports it.
    std::optional<Point> visiblePosition;
    std::optional<Extent> visibleSize;
    double scaleFactor = 1;
};

class ENGINE_EXPORT ScreenInformationPlugin : public Plugin {
  public:
    ~ScreenInformationPlugin() override;

    virtual Display primaryDisplay() = 0;
    virtual std::vector<Display> allDisplays() = 0;
    virtual Point cursorScreenPoint() = 0;
};

}  // namespace engine
