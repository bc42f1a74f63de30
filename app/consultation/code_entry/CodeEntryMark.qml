import QtQuick
import QtQuick.Controls
import Tirva.Ui

// A small chip beside an "icd" code: why a rule added it, or that the register lacks it.
Rectangle {
    id: mark
    property alias text: label.text
    property string toolTipText
    property bool error: false

    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: error ? Theme.red100 : "white"
    border.width: 1
    border.color: error ? Theme.red600 : Theme.grey300

    Label {
        id: label
        anchors.centerIn: parent
        font.pixelSize: Theme.textSizeCaption
        color: mark.error ? Theme.error : Theme.grey700
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && toolTipText !== ""
    ToolTip.delay: 400
    ToolTip.text: toolTipText
}
