import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// A menu item with a leading slot for a check mark, shown while `checked`.
MenuItem {
    id: item

    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true

    contentItem: Row {
        spacing: 12

        TavrinIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            color: Tavrin.colors.onSurface
            opacity: item.checked ? 1 : 0
        }
        TavrinText {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textStyle: "labelLarge"
            font.weight: Font.Normal
            color: Tavrin.colors.onSurface
        }
    }
    background: Rectangle {
        color: Tavrin.colors.onSurface
        opacity: item.highlighted || item.hovered ? 0.08 : 0
    }
    indicator: null
    arrow: null
}
