import QtQuick
import QtQuick.Controls

// A small chip beside an "icd" code: why a rule added it, or that the register lacks it.
Rectangle {
    id: mark
    property alias text: label.text
    property string toolTipText
    property bool error: false

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: error ? "#FDECEA" : "white"
    border.width: 1
    border.color: error ? "#D93025" : "#DADCE0"

    Label {
        id: label
        anchors.centerIn: parent
        font.pixelSize: 11
        color: mark.error ? "#B3261E" : "#5F6368"
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && toolTipText !== ""
    ToolTip.delay: 400
    ToolTip.text: toolTipText
}
