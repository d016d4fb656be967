import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// The plain tooltip: a small inverse-surface label.
ToolTip {
    id: tip

    delay: 500
    padding: 8
    topPadding: 4
    bottomPadding: 4

    contentItem: TavrinText {
        text: tip.text
        textStyle: "bodySmall"
        color: Tavrin.colors.onInverseSurface
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
    }
    background: Rectangle {
        color: Tavrin.colors.inverseSurface
        radius: 4
    }
}
