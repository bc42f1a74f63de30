import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The scrollable body of a screen: a column at most `maxWidth` wide, centred in the page.
// `pulledDown` fires when the user drags the content down past its top (refresh gesture).
Flickable {
    id: flick
    property real maxWidth: 800
    default property alias content: column.data
    signal pulledDown

    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.DragOverBounds
    ScrollBar.vertical: ScrollBar {}
    onDragEnded: if (contentY < -64) flick.pulledDown()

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
