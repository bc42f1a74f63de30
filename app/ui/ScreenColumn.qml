import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrollable body of a screen: a column at most `maxWidth` wide, centred in the page.
// `pulledDown` fires when the user drags the content down past its top (refresh gesture).
Flickable {
    id: flick
    property real maxWidth: 800
    default property alias content: column.data
    // Scrolls to the item the keyboard focuses, so Tab never leaves the view behind.
    property bool followsFocus: false
    signal pulledDown

    // Scrolls `item` into view when it is part of the column; answers whether it is.
    function reveal(item) {
        let ancestor = item;
        while (ancestor && ancestor !== flick.contentItem)
            ancestor = ancestor.parent;
        if (!ancestor)
            return false;
        const top = item.mapToItem(flick.contentItem, 0, 0).y - 12;
        const bottom = top + item.height + 24;
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top);
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, bottom - flick.height);
        return true;
    }

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.DragOverBounds
    ScrollBar.vertical: ScrollBar {
    }
    onDragEnded: if (contentY < -64)
        flick.pulledDown()

    Connections {
        target: flick.followsFocus ? flick.Window.window : null
        function onActiveFocusItemChanged() {
            flick.reveal(flick.Window.activeFocusItem);
        }
    }

    ConstrainedToWidth {
        width: flick.width
        height: column.implicitHeight + 48
        maxWidth: flick.maxWidth

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14
        }
    }
}
