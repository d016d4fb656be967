import QtQuick
import Tavrin

// A flat card: the low surface container, radius 12, with a thin outline-variant border.
Rectangle {
    color: Tavrin.colors.card
    radius: Tavrin.shapes.cardRadius
    border.width: 1
    border.color: Tavrin.colors.cardBorder
}
