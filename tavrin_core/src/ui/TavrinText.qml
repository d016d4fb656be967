import QtQuick
import Tavrin

// Text in a style of the frame's type scale, in the language's font and the theme's colours.
Text {
    id: label

    // A name of the type scale: titleLarge, titleMedium, bodyLarge, bodyMedium, bodySmall,
    // labelLarge, labelMedium, labelSmall.
    property string textStyle: "bodyMedium"
    readonly property var _style: Tavrin.textStyles[textStyle]

    color: Tavrin.colors.onSurface
    font.family: Tavrin.fontFamily
    font.pixelSize: _style.size
    font.weight: _style.weight
    font.letterSpacing: _style.letterSpacing
    lineHeightMode: Text.FixedHeight
    lineHeight: _style.lineHeight
    verticalAlignment: Text.AlignVCenter
}
