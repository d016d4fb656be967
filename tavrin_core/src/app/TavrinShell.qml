import QtQuick
import QtQuick.Layouts
import Tavrin

// The window's chrome around a tool's content: the header (logo, name, version, theme button,
// language menu, overflow menu with About), the body, and the footer with the feedback link.
Rectangle {
    id: shell

    // The tool's content under the header.
    property Item body

    color: Tavrin.colors.pageBackground

    onBodyChanged: {
        if (!body) return;
        body.parent = bodySlot;
        body.anchors.fill = bodySlot;
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Header.
        Rectangle {
            objectName: "appBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            color: Tavrin.colors.appBarBackground

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 8
                spacing: 0

                TavrinLogo {
                    size: 26
                    Layout.alignment: Qt.AlignVCenter
                }
                Item { Layout.preferredWidth: 12 }
                // The name gives way (with an ellipsis) before the version does.
                TavrinText {
                    id: appName
                    objectName: "appName"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    Layout.minimumWidth: 0
                    text: Tavrin.appName
                    textStyle: "titleLarge"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item { Layout.preferredWidth: 8 }
                TavrinText {
                    objectName: "versionLabel"
                    text: Tavrin.versionLabel
                    textStyle: "bodySmall"
                    color: Tavrin.colors.outline
                    Layout.alignment: Qt.AlignVCenter
                }
                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

                TavrinIconButton {
                    objectName: "themeButton"
                    // The icon and tooltip of the mode that a press switches to.
                    iconName: Tavrin.themeButtonIcon
                    toolTip: Tavrin.themeButtonTooltip
                    onClicked: Tavrin.toggleTheme()
                }
                TavrinIconButton {
                    id: languageButton
                    objectName: "languageButton"
                    iconName: "language"
                    toolTip: Tavrin.strings.interfaceLanguage
                    toolTipShown: !languageMenu.visible
                    onClicked: languageMenu.open()

                    TavrinMenu {
                        id: languageMenu
                        objectName: "languageMenu"
                        y: languageButton.height

                        Repeater {
                            model: Tavrin.languageNames

                            TavrinMenuItem {
                                required property int index
                                required property string modelData
                                objectName: "languageItem"
                                text: modelData
                                checked: index === Tavrin.localeIndex
                                onTriggered: Tavrin.setLocale(index)
                            }
                        }
                    }
                }
                TavrinIconButton {
                    id: overflowButton
                    objectName: "overflowButton"
                    iconName: "more_vert"
                    toolTip: Tavrin.strings.showMenu
                    toolTipShown: !overflowMenu.visible
                    onClicked: overflowMenu.open()

                    TavrinMenu {
                        id: overflowMenu
                        objectName: "overflowMenu"
                        y: overflowButton.height

                        TavrinMenuItem {
                            objectName: "aboutItem"
                            text: Tavrin.strings.about
                            onTriggered: aboutDialog.open()
                        }
                    }
                }
            }
        }

        // Body.
        Item {
            id: bodySlot
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        // Footer: the whole strip is the feedback link.
        Rectangle {
            objectName: "footer"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            color: Tavrin.colors.surfaceContainerLowest

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6

                TavrinIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "mail_outline"
                    size: 13
                    color: Tavrin.colors.outline
                }
                TavrinText {
                    objectName: "footerText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 19
                    text: Tavrin.footerText
                    textStyle: "labelSmall"
                    color: Tavrin.colors.outline
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            MouseArea {
                id: footerArea
                objectName: "footerLink"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Tavrin.openFooterLink()
            }
            TavrinToolTip {
                visible: footerArea.containsMouse
                text: Tavrin.footerUrl
            }
        }
    }

    TavrinAboutDialog {
        id: aboutDialog
        objectName: "aboutDialog"
    }
}
