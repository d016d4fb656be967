/*
 * Maps icon names to code points of the icon font through a constant table, searched from start to
 * end. Names must match exactly, including case, and an unknown name gives 0.
 */
#include "ui/tavrin_icons.h"

#include <array>
#include <utility>

namespace tavrin {

namespace {

// The size must follow the entries: one too many does not compile, one too few leaves an entry
// with an empty name and code point 0. The order is free because the search is linear.
constexpr std::array<std::pair<std::string_view, char32_t>, 26> kIcons = {{
    {"add", 0xe145},
    {"add_photo_alternate", 0xe43e},
    {"arrow_back", 0xe5c4},
    {"brightness_auto", 0xe1ab},
    {"check", 0xe5ca},
    {"check_circle", 0xe86c},
    {"clear_all", 0xe0b8},
    {"compress", 0xe94d},
    {"close", 0xe5cd},
    {"dark_mode", 0xe51c},
    {"delete_outline", 0xe92e},
    {"error_outline", 0xe001},
    {"folder_open", 0xe2c8},
    {"hourglass_empty", 0xe88b},
    {"image", 0xe3f4},
    {"info", 0xe88e},
    {"language", 0xe894},
    {"light_mode", 0xe518},
    {"mail_outline", 0xe0e1},
    {"more_vert", 0xe5d4},
    {"photo_library", 0xe413},
    {"play_arrow", 0xe037},
    {"remove_circle_outline", 0xe15d},
    {"search_off", 0xea76},
    {"tune", 0xe429},
    {"warning_amber", 0xf083},
}};

}  // namespace

char32_t tavrinIconCodePoint(std::string_view name) {
    for (const auto& [iconName, codePoint] : kIcons) {
        if (iconName == name) return codePoint;
    }
    return 0;
}

}  // namespace tavrin
