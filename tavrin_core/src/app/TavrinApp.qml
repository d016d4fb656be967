import QtQuick

// The root of the view tree, placed by the bootstrap under the provider scope. `home` is the
// tool's home view.
Item {
    id: app

    property Component home

    anchors.fill: parent

    Loader {
        anchors.fill: parent
        sourceComponent: app.home
    }
}
