import QtQuick
import QtQuick.Layouts
import Tavrin
import Pelmora

// The compressor's home: the control panel and the results area side by side in the frame's
// shell, all in one rendering layer.
TavrinShell {
    id: home
    objectName: "screenshot-root"
    layer.enabled: true

    body: RowLayout {
        spacing: 0

        ControlPanel {
            objectName: "controlPanel"
            Layout.preferredWidth: 380
            Layout.minimumWidth: 380
            Layout.maximumWidth: 380
            Layout.fillHeight: true
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Tavrin.colors.outlineVariant
        }
        ResultsArea {
            objectName: "resultsArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
