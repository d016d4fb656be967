import QtQuick
import Tavrin

// What an area shows while it has nothing: a large symbol, a title and a message, centred.
Item {
    id: empty

    property string icon
    property string title
    property string message

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 480)
        spacing: 0

        TavrinIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.icon
            size: 56
            color: Tavrin.colors.outline
        }
        Item { width: 1; height: 16 }
        TavrinText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.title
            textStyle: "titleMedium"
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 6 }
        TavrinText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.message
            textStyle: "bodyMedium"
            color: Tavrin.colors.outline
            wrapMode: Text.Wrap
        }
    }
}
