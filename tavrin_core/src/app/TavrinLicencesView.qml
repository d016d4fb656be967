import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavrin

// The licences of what ships with the tool: a list of components; choosing one shows its
// licence text, with a way back to the list.
ColumnLayout {
    id: view

    signal closeRequested()

    readonly property var _licences: Tavrin.licences()
    property int _chosen: -1

    spacing: 12
    implicitHeight: 420

    RowLayout {
        Layout.fillWidth: true
        spacing: 4

        TavrinIconButton {
            visible: view._chosen >= 0
            iconName: "arrow_back"
            toolTip: Tavrin.strings.back
            onClicked: view._chosen = -1
        }
        TavrinText {
            Layout.fillWidth: true
            text: view._chosen >= 0 ? view._licences[view._chosen].name : Tavrin.strings.licenses
            textStyle: "titleLarge"
            elide: Text.ElideRight
        }
    }

    ListView {
        visible: view._chosen < 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: view._licences

        delegate: ItemDelegate {
            id: row
            required property int index
            required property var modelData
            width: ListView.view.width
            hoverEnabled: true
            onClicked: view._chosen = index

            contentItem: ColumnLayout {
                spacing: 2
                TavrinText {
                    Layout.fillWidth: true
                    text: row.modelData.name
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                }
                TavrinText {
                    Layout.fillWidth: true
                    text: row.modelData.licence
                    textStyle: "bodySmall"
                    color: Tavrin.colors.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
            background: Rectangle {
                radius: 8
                color: Tavrin.colors.onSurface
                opacity: row.pressed ? 0.12 : (row.hovered ? 0.08 : 0)
            }
        }
    }

    ScrollView {
        visible: view._chosen >= 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true

        TextArea {
            readOnly: true
            wrapMode: Text.Wrap
            selectByMouse: true
            text: view._chosen >= 0
                  ? view._licences[view._chosen].copyright + "\n\n" + view._licences[view._chosen].text
                  : ""
            color: Tavrin.colors.onSurface
            font.family: "monospace"
            font.pixelSize: 11
            background: null
        }
    }

    TavrinButton {
        Layout.alignment: Qt.AlignRight
        kind: "text"
        text: Tavrin.strings.close
        onClicked: view.closeRequested()
    }
}
