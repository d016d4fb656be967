import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavrin
import Pelmora

// The right side: the invitation while no file is listed, the progress while a run goes on,
// otherwise the total saving and one row per listed file.
Item {
    id: area

    TavrinEmptyState {
        objectName: "idleView"
        anchors.fill: parent
        visible: Home.resultsView === Home.Empty
        icon: "compress"
        title: Home.idleTitle
        message: Home.idleSubtitle
    }

    ColumnLayout {
        objectName: "progressView"
        visible: Home.resultsView === Home.Progress
        anchors.centerIn: parent
        width: Math.min(area.width - 48, 420)
        spacing: 8

        TavrinText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Home.compressingText
            textStyle: "titleMedium"
        }
        TavrinText {
            objectName: "progressText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Home.progressText
            textStyle: "bodySmall"
            color: Tavrin.colors.onSurfaceVariant
        }
        ProgressBar {
            id: bar
            objectName: "progressBar"
            Layout.fillWidth: true
            Layout.topMargin: 8
            value: Home.progressValue
            indeterminate: Home.progressIndeterminate

            background: Rectangle {
                implicitHeight: 4
                radius: 2
                color: Tavrin.colors.surfaceContainerHighest
            }
            contentItem: Item {
                implicitHeight: 4

                Rectangle {
                    visible: !bar.indeterminate
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Tavrin.colors.primary
                }
                Rectangle {
                    id: runner
                    visible: bar.indeterminate
                    width: parent.width / 3
                    height: parent.height
                    radius: 2
                    color: Tavrin.colors.primary

                    XAnimator on x {
                        running: bar.indeterminate && bar.visible
                        from: 0
                        to: bar.width - runner.width
                        duration: 900
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "resultsView"
        visible: Home.resultsView === Home.Results
        anchors.fill: parent
        spacing: 0

        TavrinText {
            objectName: "savedHeader"
            visible: Home.headerVisible
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            text: Home.headerText
            textStyle: "titleMedium"
            font.weight: 700
            elide: Text.ElideRight
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Tavrin.colors.outlineVariant
        }
        ListView {
            objectName: "resultRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: Home.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: FileRow {
                width: ListView.view.width
            }
        }
    }
}
