import QtQuick
import Tavrin

// A symbol of the frame's icon font, by its name ("language", "more_vert").
Text {
    property string name
    property real size: 24

    text: Tavrin.icon(name)
    color: Tavrin.colors.onSurfaceVariant
    font.family: Tavrin.iconFontFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
