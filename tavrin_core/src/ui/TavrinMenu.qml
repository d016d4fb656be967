import QtQuick
import QtQuick.Controls.Basic
import Tavrin

// A menu on the surface container, radius 4, with a soft outline in place of a shadow. A menu
// taller than the window gets the window's height and scrolls, with a scroll bar in view.
Menu {
    id: menu

    topPadding: 8
    bottomPadding: 8
    margins: 8
    height: Math.min(implicitHeight, parent && parent.Window.window
                     ? parent.Window.window.height - topMargin - bottomMargin : implicitHeight)

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: menu.currentIndex
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {
            objectName: "menuScrollBar"
            policy: parent && parent.contentHeight > parent.height ? ScrollBar.AlwaysOn
                                                                   : ScrollBar.AlwaysOff
        }
    }

    background: Rectangle {
        implicitWidth: 200
        color: Tavrin.colors.surfaceContainer
        radius: 4
        border.width: 1
        border.color: Tavrin.colors.outlineVariant
    }
}
