import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// A dense outlined text field (radius 10) whose border turns primary while it has focus.
TextField {
    id: field

    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    color: enabled ? Tavrin.colors.onSurface : Qt.alpha(Tavrin.colors.onSurface, 0.38)
    placeholderTextColor: Tavrin.colors.onSurfaceVariant
    selectionColor: Tavrin.colors.primary
    selectedTextColor: Tavrin.colors.onPrimary
    font.family: Tavrin.fontFamily
    font.pixelSize: Tavrin.textStyles.bodyLarge.size
    font.letterSpacing: Tavrin.textStyles.bodyLarge.letterSpacing
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true

    background: Rectangle {
        radius: Tavrin.shapes.fieldRadius
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: {
            if (!field.enabled) return Qt.alpha(Tavrin.colors.onSurface, 0.12);
            if (field.activeFocus) return Tavrin.colors.primary;
            return Tavrin.colors.outline;
        }
    }
}
