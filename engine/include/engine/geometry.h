#pragma once

namespace engine {

// Positions and sizes in logical pixels.
struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

struct Extent {
    double width = 0;
    double height = 0;

    friend bool operator==(const Extent&, const Extent&) = default;
};

}  // namespace engine
