#pragma once

#include <string>

#include "app/tavrin_locale.h"

namespace tavrin {

// The chrome's texts in one language (UTF-8).
struct TavrinShellStrings {
    std::string switchToDark;       // theme button tooltip while the mode is light
    std::string switchToSystem;     // ... while the mode is dark
    std::string switchToLight;      // ... while the mode is system
    std::string interfaceLanguage;  // language menu tooltip
    std::string about;              // the overflow menu's item
    std::string freeNotice;         // last line of the About dialog
    std::string tagline;            // the maker's tagline
    std::string feedback;           // the footer's link label, around the site's host name
};

// The table's entry for a language; English for a language the table lacks.
const TavrinShellStrings& tavrinShellStringsFor(TavrinLocale locale);

}  // namespace tavrin
