import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tavrin

// The About dialog: the tool's name and version, the legal line, the maker's site, the free-use
// notice; buttons to read the licences of what ships with the tool and to close.
Popup {
    id: dialog

    // The legal line carries the year of the moment the dialog opens.
    property string legalese

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) - 48)
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        legalese = Tavrin.aboutLegalese();
        pages.currentIndex = 0;
    }

    T.Overlay.modal: Rectangle { color: Qt.alpha(Tavrin.colors.scrim, 0.32) }

    background: Rectangle {
        color: Tavrin.colors.surfaceContainerHigh
        radius: 28
    }

    contentItem: StackLayout {
        id: pages

        // The About page.
        ColumnLayout {
            spacing: 0

            RowLayout {
                spacing: 16
                Layout.fillWidth: true

                TavrinLogo { size: 48; Layout.alignment: Qt.AlignTop }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true

                    TavrinText {
                        objectName: "aboutName"
                        Layout.fillWidth: true
                        text: Tavrin.appName
                        textStyle: "titleLarge"
                        wrapMode: Text.Wrap
                    }
                    TavrinText {
                        objectName: "aboutVersion"
                        Layout.fillWidth: true
                        text: Tavrin.appVersion
                        textStyle: "bodyMedium"
                        color: Tavrin.colors.onSurfaceVariant
                    }
                    Item { Layout.preferredHeight: 14 }
                    TavrinText {
                        objectName: "aboutLegalese"
                        Layout.fillWidth: true
                        text: dialog.legalese
                        textStyle: "bodySmall"
                        color: Tavrin.colors.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                }
            }
            Item { Layout.preferredHeight: 24 }
            TavrinText {
                objectName: "aboutLink"
                Layout.fillWidth: true
                text: Tavrin.homepage
                textStyle: "bodyMedium"
                color: Tavrin.colors.primary
                font.underline: true
                elide: Text.ElideRight

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Tavrin.openHomepage()
                }
            }
            Item { Layout.preferredHeight: 8 }
            TavrinText {
                objectName: "aboutFreeNotice"
                Layout.fillWidth: true
                text: Tavrin.strings.freeNotice
                textStyle: "bodyMedium"
                wrapMode: Text.Wrap
                lineHeightMode: Text.ProportionalHeight
                lineHeight: 1.2
            }
            Item { Layout.preferredHeight: 24 }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8

                TavrinButton {
                    objectName: "viewLicensesButton"
                    kind: "text"
                    text: Tavrin.strings.viewLicenses
                    onClicked: pages.currentIndex = 1
                }
                TavrinButton {
                    objectName: "closeButton"
                    kind: "text"
                    text: Tavrin.strings.close
                    onClicked: dialog.close()
                }
            }
        }

        // The licences: the components, and the text of the one chosen.
        TavrinLicencesView {
            onCloseRequested: dialog.close()
        }
    }
}
