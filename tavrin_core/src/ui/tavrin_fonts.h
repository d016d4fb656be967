#pragma once

#include <QStringList>

namespace tavrin {

// Makes sure the frame's fonts are known to the application: the Latin and Cyrillic family,
// the CJK family and the icon font. Fonts the system does not list are loaded from the Debian
// packages' files when those exist. Returns the families still missing afterwards.
QStringList ensureTavrinFonts();

}  // namespace tavrin
