import QtQuick
import Tavrin

// The root of the view tree, placed by the bootstrap under the provider scope. `home` is the
// tool's home view. Reading `Tavrin` here resolves the interface language and then the theme
// mode; the window takes the tool's name as its title and the language as the UI language.
Rectangle {
    id: app

    property Component home

    anchors.fill: parent
    color: Tavrin.colors.pageBackground

    Binding {
        target: app.Window.window
        when: app.Window.window !== null
        property: "title"
        value: Tavrin.appName
    }
    Binding {
        target: Qt
        property: "uiLanguage"
        value: Tavrin.localeCode
    }

    Loader {
        anchors.fill: parent
        sourceComponent: app.home
    }
}
