/*
 * Checks window placement with literal displays, so no real screen is needed. One test looks up
 * the display that contains a pointer position, the other computes the top-left corner that
 * centres a window in a display's visible area. Both build their displays through one helper.
 */
#include "plugins/window_manager.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// x and y count only when visiblePosition is empty; visibleSize stays empty unless passed.
engine::Display display(double x, double y, double width, double height,
                        std::optional<engine::Point> visiblePosition = {},
                        std::optional<engine::Extent> visibleSize = {}) {
    engine::Display d;
    d.size = {width, height};
    d.visiblePosition = visiblePosition ? visiblePosition : engine::Point{x, y};
    d.visibleSize = visibleSize;
    return d;
}

TEST(WindowCentring, PicksTheDisplayUnderThePointer) {
    const std::vector<engine::Display> displays{display(0, 0, 1920, 1080),
                                                display(1920, 0, 1280, 1024)};
    EXPECT_EQ(displayAt({100, 100}, displays)->visiblePosition->x, 0);
    EXPECT_EQ(displayAt({2000, 10}, displays)->visiblePosition->x, 1920);
    // Right and bottom edges belong to the next display or to none.
    EXPECT_EQ(displayAt({1920, 10}, displays)->visiblePosition->x, 1920);
    // The first display covers y from 0 up to but not including 1080.
    EXPECT_FALSE(displayAt({100, 1080}, displays));
    EXPECT_FALSE(displayAt({-1, 0}, displays));
}

TEST(WindowCentring, CentresInTheVisibleAreaWithoutRounding) {
    struct Case {
        const char* name;
        engine::Display display;
        engine::Extent window;
        engine::Point expected;
    };
    // With the panel, y is 40 + (1040 - 760) / 2 = 180. For the oversized window, centring would
    // give x = (1024 - 1100) / 2 = -38, so the expected corner is held at 0, 30.
    const Case cases[] = {
        {"full display, no visible area",
         [] {
             auto d = display(0, 0, 1280, 1024);
             // The helper fills in a position, so it is cleared here to reach the case with
             // neither visible field.
             d.visiblePosition.reset();
             return d;
         }(),
         {1100, 760},
         {90, 132}},
        {"panel at the top",
         display(0, 0, 1920, 1080, engine::Point{0, 40}, engine::Extent{1920, 1040}),
         {1100, 760},
         {410, 180}},
        {"second display, odd window size",
         display(0, 0, 1280, 1024, engine::Point{1920, 0}, engine::Extent{1280, 1024}),
         {1101, 761},
         {1920 + 89.5, 131.5}},
        // A window larger than the visible area keeps its top-left corner inside it.
        {"too large",
         display(0, 0, 1024, 600, engine::Point{0, 30}, engine::Extent{1024, 570}),
         {1100, 760},
         {0, 30}},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all rows share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centeredPosition(c.window, c.display), c.expected);
    }
}

}  // namespace
}  // namespace tavrin
