import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// A menu on the surface container, radius 4, with a soft outline in place of a shadow.
Menu {
    id: menu

    topPadding: 8
    bottomPadding: 8
    margins: 8

    background: Rectangle {
        implicitWidth: 200
        color: Tavrin.colors.surfaceContainer
        radius: 4
        border.width: 1
        border.color: Tavrin.colors.outlineVariant
    }
}
