import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// A round icon button with a tooltip.
AbstractButton {
    id: button

    property string iconName
    property string toolTip
    // Off while the menu the button opened is showing, which the tooltip would cover.
    property bool toolTipShown: true
    property color iconColor: Tavrin.colors.onSurfaceVariant

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.name: toolTip

    contentItem: Item {
        TavrinIcon {
            anchors.centerIn: parent
            name: button.iconName
            color: button.enabled ? button.iconColor : Tavrin.colors.onSurface
            opacity: button.enabled ? 1 : 0.38
        }
    }
    background: Rectangle {
        radius: width / 2
        color: Tavrin.colors.onSurfaceVariant
        opacity: button.pressed ? 0.12 : (button.hovered || button.visualFocus ? 0.08 : 0)
    }

    TavrinToolTip {
        visible: button.hovered && button.toolTipShown && button.toolTip.length > 0
        text: button.toolTip
    }
}
