import QtQuick
import QtQuick.Layouts
import Tavrin
import Pelmora

// One dense result row: the state's icon, the file's name, its status line and, for a success,
// a check whose tooltip names the output file.
Item {
    id: fileRow

    // {path, name, kind ("pending", "success", "failure"), status, outputName}
    property var row

    readonly property bool _success: row.kind === "success"
    readonly property bool _failure: row.kind === "failure"

    objectName: "resultRow"
    implicitHeight: Math.max(48, content.implicitHeight + 16)

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 16

        TavrinIcon {
            objectName: "rowIcon"
            name: fileRow._success ? "check_circle" : (fileRow._failure ? "error_outline" : "hourglass_empty")
            size: 22
            color: fileRow._success ? Tavrin.colors.primary
                                    : (fileRow._failure ? Tavrin.colors.error : Tavrin.colors.outline)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            TavrinText {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: fileRow.row.name
                textStyle: "bodyLarge"
                elide: Text.ElideMiddle
                maximumLineCount: 1

                HoverHandler { id: titleHover }
                TavrinToolTip {
                    visible: titleHover.hovered
                    text: fileRow.row.path
                }
            }
            TavrinText {
                objectName: "rowStatus"
                visible: fileRow.row.kind !== "pending"
                Layout.fillWidth: true
                text: fileRow.row.status
                textStyle: "bodySmall"
                color: fileRow._failure ? Tavrin.colors.error : Tavrin.colors.onSurface
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.1

                HoverHandler { id: statusHover }
                TavrinToolTip {
                    visible: statusHover.hovered
                    text: fileRow.row.status
                }
            }
        }
        // A disabled button sees no hovering: its tooltip is watched from around it.
        Item {
            objectName: "rowOutput"
            visible: fileRow._success
            implicitWidth: outputButton.implicitWidth
            implicitHeight: outputButton.implicitHeight

            TavrinIconButton {
                id: outputButton
                anchors.fill: parent
                enabled: false
                iconName: "check"
                toolTip: fileRow.row.outputName
            }
            HoverHandler { id: outputHover }
            TavrinToolTip {
                visible: outputHover.hovered
                text: fileRow.row.outputName
            }
        }
    }
}
