#pragma once

#include <QString>

namespace tavrin {

// A section title as the section header shows it: upper-cased by the general Unicode mapping,
// the same in every interface language ("ß" becomes "SS", "i" becomes "I").
QString tavrinSectionTitle(const QString& title);

}  // namespace tavrin
