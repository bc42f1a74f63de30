import QtQuick
import QtQuick.Controls
import Tirva.Ui

// A small round close button: a faint grey disc while the pointer is over it, the tooltip on
// hover, and a tap runs its action once.
AbstractButton {
    id: button
    property string toolTipText
    property color iconColor: Theme.grey700

    implicitWidth: 24
    implicitHeight: 24
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: toolTipText
    hoverEnabled: true
    background: Rectangle {
        radius: 12
        color: button.hovered ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.surfaceText
    }
    contentItem: AppIcon {
        name: "close"
        size: 18
        color: button.iconColor
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    ToolTip.visible: hovered && toolTipText.length > 0
    ToolTip.text: toolTipText
    ToolTip.delay: 500
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
