/*
 * Translates a colour scheme into a Qt palette, role by role. The first calls name no colour group
 * and so set the active, inactive and disabled groups alike. The disabled texts must therefore
 * come last, or those calls would overwrite them.
 */
#include "ui/dialog_palette.h"

#include <QColor>

namespace tavrin {

QPalette dialogPalette(const TavrinColorScheme& s) {
    // fromRgba keeps the alpha byte of the ARGB value; the QColor constructor that takes a QRgb
    // would ignore it.
    const auto c = [](uint32_t argb) { return QColor::fromRgba(argb); };
    QPalette p;
    p.setColor(QPalette::Window, c(s.surfaceContainer));
    p.setColor(QPalette::WindowText, c(s.onSurface));
    p.setColor(QPalette::Base, c(s.surfaceContainerLowest));
    p.setColor(QPalette::AlternateBase, c(s.surfaceContainerLow));
    p.setColor(QPalette::Text, c(s.onSurface));
    p.setColor(QPalette::PlaceholderText, c(s.onSurfaceVariant));
    p.setColor(QPalette::Button, c(s.surfaceContainerHigh));
    p.setColor(QPalette::ButtonText, c(s.onSurface));
    p.setColor(QPalette::BrightText, c(s.error));
    p.setColor(QPalette::Highlight, c(s.primary));
    p.setColor(QPalette::HighlightedText, c(s.onPrimary));
    p.setColor(QPalette::Link, c(s.primary));
    p.setColor(QPalette::LinkVisited, c(s.tertiary));
    p.setColor(QPalette::ToolTipBase, c(s.inverseSurface));
    p.setColor(QPalette::ToolTipText, c(s.onInverseSurface));
    // Light to Shadow are the shades from which Qt styles draw bevels and frames.
    p.setColor(QPalette::Light, c(s.surfaceContainerHighest));
    p.setColor(QPalette::Midlight, c(s.surfaceContainerHigh));
    p.setColor(QPalette::Mid, c(s.outlineVariant));
    p.setColor(QPalette::Dark, c(s.outline));
    p.setColor(QPalette::Shadow, c(s.shadow));
    // Disabled texts at the frame's 38 % of the text colour.
    QColor disabled = c(s.onSurface);
    disabled.setAlphaF(0.38f);
    // Roles not listed here keep their full colours when disabled.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

}  // namespace tavrin
