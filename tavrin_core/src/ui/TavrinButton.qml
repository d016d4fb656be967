import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// The frame's button: "filled", "tonal", "outlined" or "text", rounded (radius 10), with an
// optional leading icon.
Button {
    id: button

    property string kind: "filled"
    property string iconName

    readonly property bool _filled: kind === "filled"
    readonly property bool _tonal: kind === "tonal"
    readonly property color _foreground: {
        if (!enabled) return Tavrin.colors.onSurface;
        if (_filled) return Tavrin.colors.onPrimary;
        if (_tonal) return Tavrin.colors.onSecondaryContainer;
        return Tavrin.colors.primary;
    }

    implicitHeight: 40
    leftPadding: kind === "text" ? 12 : (iconName.length > 0 ? 16 : 24)
    rightPadding: kind === "text" ? 12 : 24
    hoverEnabled: true

    contentItem: Row {
        spacing: 8

        TavrinIcon {
            visible: button.iconName.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 18
            color: button._foreground
            opacity: button.enabled ? 1 : 0.38
        }
        TavrinText {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textStyle: "labelLarge"
            color: button._foreground
            opacity: button.enabled ? 1 : 0.38
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        radius: Tavrin.shapes.buttonRadius
        color: {
            if (button._filled) return button.enabled ? Tavrin.colors.primary : Qt.alpha(Tavrin.colors.onSurface, 0.12);
            if (button._tonal) return button.enabled ? Tavrin.colors.secondaryContainer : Qt.alpha(Tavrin.colors.onSurface, 0.12);
            return "transparent";
        }
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: button.enabled ? Tavrin.colors.outline : Qt.alpha(Tavrin.colors.onSurface, 0.12)

        // State layer: hover and press tint the button with its content colour.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button._foreground
            opacity: !button.enabled ? 0 : (button.pressed ? 0.12 : (button.hovered || button.visualFocus ? 0.08 : 0))
        }
    }
}
