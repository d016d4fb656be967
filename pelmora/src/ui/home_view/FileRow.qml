import QtQuick
import QtQuick.Layouts
import Tavrin
import Pelmora

// One dense result row: the state's icon, the file's name, its status line and, for a success,
// a check whose tooltip names the output file.
Item {
    id: fileRow

    // The roles of one row of Home.rows.
    required property string path
    required property string name
    required property int kind
    required property string status
    required property string outputName

    readonly property bool _success: kind === FileRowModel.Success
    readonly property bool _failure: kind === FileRowModel.Failure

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
                text: fileRow.name
                textStyle: "bodyLarge"
                elide: Text.ElideMiddle
                maximumLineCount: 1

                HoverHandler { id: titleHover }
                TavrinToolTip {
                    visible: titleHover.hovered
                    text: fileRow.path
                }
            }
            TavrinText {
                objectName: "rowStatus"
                visible: fileRow.kind !== FileRowModel.Pending
                Layout.fillWidth: true
                text: fileRow.status
                textStyle: "bodySmall"
                color: fileRow._failure ? Tavrin.colors.error : Tavrin.colors.onSurface
                // Whole, on as many lines as the row's width asks for.
                wrapMode: Text.Wrap
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.1

                HoverHandler { id: statusHover }
                TavrinToolTip {
                    visible: statusHover.hovered
                    text: fileRow.status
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
                toolTip: fileRow.outputName
            }
            HoverHandler { id: outputHover }
            TavrinToolTip {
                visible: outputHover.hovered
                text: fileRow.outputName
            }
        }
    }
}
