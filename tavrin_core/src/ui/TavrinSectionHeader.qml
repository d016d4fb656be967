import QtQuick
import QtQuick.Layouts
import Tavrin

// A group's title, upper-cased, in the primary colour; `trailing` sits at the row's right end at
// its natural width and is never pushed out by a long title.
RowLayout {
    id: header

    property string title
    property Item trailing

    spacing: 8

    onTrailingChanged: if (trailing) trailing.parent = trailingSlot

    TavrinText {
        objectName: "sectionTitle"
        Layout.fillWidth: true
        text: Tavrin.sectionTitle(header.title)
        textStyle: "labelMedium"
        color: Tavrin.colors.primary
        font.weight: 700
        font.letterSpacing: 0.8
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item {
        id: trailingSlot
        visible: header.trailing !== null
        Layout.preferredWidth: header.trailing ? header.trailing.implicitWidth : 0
        Layout.preferredHeight: header.trailing ? header.trailing.implicitHeight : 0
    }
}
