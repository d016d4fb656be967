import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavrin
import Pelmora

// The left column: mode and its value, the longest side, the output folder, the file list, the
// info box and the compress button. Everything shown and every rule comes from `Home`.
// The info box and the button stay at the bottom, whole in every language; the controls and the
// list above them take the rest and scroll when the window is too short for them, so every
// control can be reached at every size.
Item {
    id: panel

    readonly property int spacing: 12
    readonly property int rowHeight: 40
    // The list keeps room for one row (or the empty hint) and scrolls its other rows.
    readonly property real listMinimum: Math.max(48, Math.min(fileList.count, 1) * rowHeight)
    readonly property real upperNeeded: controls.implicitHeight + spacing + listMinimum
    // What the info box leaves above it at the least, should a window be too short for both.
    readonly property real upperFloor: 2 * rowHeight

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: panel.spacing

        Flickable {
            id: upper
            objectName: "panelScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: Math.max(height, panel.upperNeeded)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                id: panelScrollBar
                objectName: "panelScrollBar"
                policy: upper.contentHeight > upper.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                // Clear of the scroll bar while it shows.
                width: upper.width - (panelScrollBar.visible ? panelScrollBar.width + 4 : 0)
                height: upper.contentHeight
                spacing: panel.spacing

                ColumnLayout {
                    id: controls
                    Layout.fillWidth: true
                    spacing: panel.spacing

                    TavrinSegmentedButton {
                        objectName: "modeSwitch"
                        Layout.fillWidth: true
                        labels: Home.modeLabels
                        currentIndex: Home.modeIndex
                        enabled: Home.modeEnabled
                        onActivated: index => Home.selectMode(index)
                    }

                    // Quality mode: caption and slider.
                    ColumnLayout {
                        visible: Home.qualityMode
                        Layout.fillWidth: true
                        spacing: 4

                        TavrinText {
                            objectName: "qualityCaption"
                            text: Home.qualityLabel
                            textStyle: "labelLarge"
                        }
                        Slider {
                            id: slider
                            objectName: "qualitySlider"
                            Layout.fillWidth: true
                            from: 10
                            to: 95
                            stepSize: 1
                            snapMode: Slider.SnapAlways
                            enabled: Home.qualityEnabled
                            onMoved: Home.setQuality(value)

                            background: Rectangle {
                                x: slider.leftPadding
                                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                                implicitWidth: 200
                                implicitHeight: 4
                                width: slider.availableWidth
                                height: implicitHeight
                                radius: 2
                                color: Tavrin.colors.secondaryContainer

                                Rectangle {
                                    width: slider.visualPosition * parent.width
                                    height: parent.height
                                    radius: 2
                                    color: Tavrin.colors.primary
                                }
                            }
                            handle: Rectangle {
                                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                                implicitWidth: 20
                                implicitHeight: 20
                                radius: 10
                                color: Tavrin.colors.primary
                            }

                            Binding on value  {
                                value: Home.quality
                                when: !slider.pressed
                            }
                            // Beside the handle, on the side with room, so that it covers neither the
                            // caption above nor the field below.
                            TavrinToolTip {
                                objectName: "qualityValue"
                                parent: slider.handle
                                x: slider.visualPosition > 0.5 ? -width - 6 : slider.handle.width + 6
                                y: (slider.handle.height - height) / 2
                                visible: slider.pressed
                                delay: 0
                                text: Home.roundedQuality(slider.value)
                            }
                        }
                    }

                    // Target mode: caption, target field and unit switch. Made anew on every switch to this
                    // mode, so that the field then starts from the stored value.
                    Loader {
                        active: !Home.qualityMode
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: ColumnLayout {
                            spacing: 4

                            TavrinText {
                                text: Home.targetLabel
                                textStyle: "labelLarge"
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8

                                TavrinTextField {
                                    id: targetField
                                    objectName: "target"
                                    Layout.fillWidth: true
                                    enabled: Home.targetEnabled
                                    validator: RegularExpressionValidator {
                                        regularExpression: /[0-9]*/
                                    }
                                    Component.onCompleted: text = Home.targetText()
                                    onTextEdited: Home.editTarget(text)
                                    // The controller clamps what was typed: once editing ends the field
                                    // shows the target that is used.
                                    onEditingFinished: text = Home.targetText()
                                }
                                TavrinSegmentedButton {
                                    objectName: "unitSwitch"
                                    Layout.preferredWidth: 150
                                    labels: Home.unitLabels
                                    currentIndex: Home.unitIndex
                                    enabled: Home.unitEnabled
                                    // A new unit may bring the target into its range (2 MB is 10 KB):
                                    // the field shows the target that is used.
                                    onActivated: index => {
                                        Home.selectUnit(index);
                                        targetField.text = Home.targetText();
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4

                        TavrinText {
                            text: Home.maxSideLabel
                            textStyle: "labelLarge"
                        }
                        TavrinTextField {
                            objectName: "maxdim"
                            Layout.fillWidth: true
                            enabled: Home.maxSideEnabled
                            validator: RegularExpressionValidator {
                                regularExpression: /[0-9]*/
                            }
                            Component.onCompleted: text = Home.maxSideText()
                            onTextEdited: Home.editMaxSide(text)
                        }
                    }

                    // Output folder.
                    TavrinSectionHeader {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        title: Home.outDirHeader
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        TavrinText {
                            id: folderLine
                            objectName: "folderLine"
                            Layout.fillWidth: true
                            text: Home.outDirText
                            color: Home.outDirChosen ? Tavrin.colors.onSurface : Tavrin.colors.onSurfaceVariant
                            elide: Text.ElideMiddle
                            maximumLineCount: 1

                            HoverHandler {
                                id: folderHover
                            }
                            TavrinToolTip {
                                visible: folderHover.hovered && Home.outDirChosen
                                text: Home.outDirToolTip
                            }
                        }
                        TavrinButton {
                            objectName: "chooseFolder"
                            kind: "text"
                            text: Home.chooseFolderText
                            enabled: Home.chooseFolderEnabled
                            onClicked: Home.chooseFolder()
                        }
                        TavrinButton {
                            objectName: "resetFolder"
                            kind: "text"
                            visible: Home.outDirChosen
                            text: Home.resetFolderText
                            enabled: Home.resetFolderEnabled
                            onClicked: Home.resetFolder()
                        }
                    }

                    // Images.
                    TavrinSectionHeader {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        title: Home.filesHeader
                        trailing: Row {
                            spacing: 0

                            TavrinIconButton {
                                objectName: "addFiles"
                                iconName: "add_photo_alternate"
                                toolTip: Home.addFilesToolTip
                                enabled: Home.addEnabled
                                onClicked: Home.addFiles()
                            }
                            TavrinIconButton {
                                objectName: "clearList"
                                iconName: "clear_all"
                                toolTip: Home.clearListToolTip
                                enabled: Home.clearEnabled
                                onClicked: Home.clearFiles()
                            }
                        }
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: panel.listMinimum

                    TavrinText {
                        objectName: "emptyFiles"
                        anchors.centerIn: parent
                        width: parent.width
                        visible: Home.filesEmpty
                        horizontalAlignment: Text.AlignHCenter
                        text: Home.emptyFilesText
                        color: Tavrin.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    ListView {
                        id: fileList
                        objectName: "fileList"
                        anchors.fill: parent
                        clip: true
                        model: Home.rows
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar {
                        }

                        delegate: RowLayout {
                            id: fileRow
                            objectName: "fileRow"
                            required property string path
                            required property string name
                            width: ListView.view.width
                            height: panel.rowHeight
                            spacing: 8

                            TavrinIcon {
                                name: "image"
                                size: 20
                            }
                            TavrinText {
                                Layout.fillWidth: true
                                text: fileRow.name
                                elide: Text.ElideMiddle
                                maximumLineCount: 1

                                HoverHandler {
                                    id: nameHover
                                }
                                TavrinToolTip {
                                    visible: nameHover.hovered
                                    text: fileRow.path
                                }
                            }
                            TavrinIconButton {
                                objectName: "removeFile"
                                iconName: "close"
                                toolTip: Home.removeToolTip
                                enabled: Home.removeEnabled
                                onClicked: Home.removeFile(fileRow.path)
                            }
                        }
                    }
                }
            }
        }

        // Info box and compress button: their whole height, unless that would leave the part
        // above less than its floor; then they scroll, the button first in view.
        Flickable {
            id: bottom
            objectName: "bottomRegion"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(compressButton.Layout.preferredHeight, Math.min(bottomColumn.implicitHeight, panel.height - 32 - panel.spacing - panel.upperFloor))
            contentHeight: bottomColumn.implicitHeight
            contentY: Math.max(0, contentHeight - height)
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: bottomColumn
                width: bottom.width
                spacing: 12

                TavrinCard {
                    objectName: "infoCard"
                    Layout.fillWidth: true
                    implicitHeight: info.implicitHeight + 24

                    RowLayout {
                        id: info
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 10

                        TavrinIcon {
                            Layout.alignment: Qt.AlignTop
                            name: "info"
                            size: 18
                            color: Tavrin.colors.primary
                        }
                        TavrinText {
                            Layout.fillWidth: true
                            text: Home.infoText
                            textStyle: "bodySmall"
                            color: Tavrin.colors.onSurfaceVariant
                            wrapMode: Text.Wrap
                            lineHeightMode: Text.ProportionalHeight
                            lineHeight: 1.2
                        }
                    }
                }
                TavrinButton {
                    id: compressButton
                    objectName: "compressButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    kind: "filled"
                    iconName: "compress"
                    text: Home.compressText
                    enabled: Home.compressEnabled
                    onClicked: Home.compressAll()
                }
            }
        }
    }
}
