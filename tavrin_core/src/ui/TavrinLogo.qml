import QtQuick
import QtQuick.Shapes
import Tavrin

// The maker's logo: a rounded square with a diagonal primary-to-tertiary gradient and a "T".
Item {
    id: logo

    property real size: 26
    readonly property real _r: 0.28 * size

    width: size
    height: size

    Shape {
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: logo.size
                y2: logo.size
                GradientStop { position: 0; color: Tavrin.colors.primary }
                GradientStop { position: 1; color: Tavrin.colors.tertiary }
            }
            startX: logo._r
            startY: 0
            PathLine { x: logo.size - logo._r; y: 0 }
            PathArc { x: logo.size; y: logo._r; radiusX: logo._r; radiusY: logo._r }
            PathLine { x: logo.size; y: logo.size - logo._r }
            PathArc { x: logo.size - logo._r; y: logo.size; radiusX: logo._r; radiusY: logo._r }
            PathLine { x: logo._r; y: logo.size }
            PathArc { x: 0; y: logo.size - logo._r; radiusX: logo._r; radiusY: logo._r }
            PathLine { x: 0; y: logo._r }
            PathArc { x: logo._r; y: 0; radiusX: logo._r; radiusY: logo._r }
        }
    }

    Text {
        anchors.fill: parent
        text: "T"
        color: Tavrin.colors.onPrimary
        font.family: "Roboto"
        font.pixelSize: 0.62 * logo.size
        font.weight: 800
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
