#pragma once

#include <string>

namespace tavrin {

// A size in logical pixels.
struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

// The tool's description, given by its entry point and never changed during the run.
struct AppSpec {
    std::string id;
    std::string name;
    std::string version;
    std::string vendor;
    std::string homepage;
    Size windowSize;
    Size minWindowSize;

    friend bool operator==(const AppSpec&, const AppSpec&) = default;
};

}  // namespace tavrin
