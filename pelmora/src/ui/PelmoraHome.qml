import QtQuick
import QtQuick.Controls

// Stand-in home view until the compressor's screen exists.
Rectangle {
    color: "#f4f1fa"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Pelmora"
            font.pixelSize: 40
            color: "#4a3a8c"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Image compressor"
            font.pixelSize: 18
            color: "#5f5b6b"
        }
    }
}
