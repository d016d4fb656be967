#include "ui/tavrin_section_header.h"

namespace tavrin {

// QString::toUpper applies the locale-independent full case mapping.
QString tavrinSectionTitle(const QString& title) {
    return title.toUpper();
}

}  // namespace tavrin
