#pragma once

#include <string>

#include "app/tavrin_locale.h"

namespace tavrin {

// Texts of the frame's standard controls that no tool supplies: the About dialog's buttons, the
// overflow menu's tooltip and the licence view (UTF-8).
struct TavrinControlStrings {
    std::string viewLicenses;  // About dialog button that opens the licence view
    std::string close;         // button that closes a dialog
    std::string showMenu;      // tooltip of a menu button without its own
    std::string licenses;      // title of the licence view
    std::string back;          // returns from a component's licence to the list
};

// The entry for a language; English for a language the table lacks.
const TavrinControlStrings& tavrinControlStringsFor(TavrinLocale locale);

}  // namespace tavrin
