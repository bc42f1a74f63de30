import QtQuick
import Tirva.Ui

// The strip between the expanded sidebar and the documentation: dragging it sideways changes
// the sidebar's width (kept between 250 and 700 by the screen state).
Item {
    id: handle
    property var ui: null

    objectName: "sidebarResizeHandle"
    implicitWidth: 8

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.grey300
    }
    MouseArea {
        // Where the pointer was at the last event, in the window: the handle itself moves.
        property real lastX
        anchors.fill: parent
        cursorShape: Qt.SplitHCursor
        onPressed: mouse => lastX = mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => {
            const x = mapToItem(null, mouse.x, 0).x;
            if (pressed && handle.ui)
                handle.ui.setPanelWidth(handle.ui.panelWidth + x - lastX);
            lastX = x;
        }
    }
}
