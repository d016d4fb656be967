import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// Segmented buttons: one choice of a few, the chosen segment filled and checked.
Item {
    id: segmented

    // The segments' labels, left to right.
    property var labels: []
    property int currentIndex: 0
    // Emitted when the user picks another segment; the owner sets currentIndex from its state.
    signal activated(int index)

    // A segment's fill: the outer corners of the first and last segments are round.
    component SegmentShape: Item {
        property bool first
        property bool last
        property color color

        Rectangle {
            anchors.fill: parent
            radius: parent.first || parent.last ? height / 2 : 0
            color: parent.color
        }
        Rectangle {
            visible: parent.first !== parent.last
            x: parent.first ? parent.width / 2 : 0
            width: parent.width / 2
            height: parent.height
            color: parent.color
        }
    }

    implicitWidth: row.implicitWidth
    implicitHeight: 40

    Row {
        id: row
        anchors.fill: parent

        Repeater {
            model: segmented.labels

            AbstractButton {
                id: segment

                required property int index
                required property string modelData
                readonly property bool selected: index === segmented.currentIndex

                width: segmented.width > 0 ? segmented.width / segmented.labels.length : implicitWidth
                height: segmented.height
                implicitWidth: content.implicitWidth + 24
                hoverEnabled: true
                onClicked: if (!selected) segmented.activated(index)
                Accessible.name: modelData
                Accessible.checked: selected

                background: Item {
                    SegmentShape {
                        anchors.fill: parent
                        first: segment.index === 0
                        last: segment.index === segmented.labels.length - 1
                        color: segment.selected ? Tavrin.colors.secondaryContainer : "transparent"
                    }
                    SegmentShape {
                        anchors.fill: parent
                        first: segment.index === 0
                        last: segment.index === segmented.labels.length - 1
                        color: Qt.alpha(Tavrin.colors.onSurface,
                                        segment.pressed ? 0.12 : (segment.hovered ? 0.08 : 0))
                    }
                    Rectangle {
                        visible: segment.index > 0
                        width: 1
                        height: parent.height
                        color: Tavrin.colors.outline
                    }
                }
                contentItem: Item {
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 6

                        TavrinIcon {
                            visible: segment.selected
                            anchors.verticalCenter: parent.verticalCenter
                            name: "check"
                            size: 18
                            color: Tavrin.colors.onSecondaryContainer
                        }
                        TavrinText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: segment.modelData
                            textStyle: "labelLarge"
                            color: segment.selected ? Tavrin.colors.onSecondaryContainer : Tavrin.colors.onSurface
                        }
                    }
                }
            }
        }
    }

    // The outline sits above the segments' fills.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Tavrin.colors.outline
    }
}
