import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A head of the findings-templates table, with a help icon whose tooltip explains the column.
RowLayout {
    id: head
    property string text
    property string help

    spacing: Theme.spacingTight
    Label {
        text: head.text
        font.bold: true
        color: Theme.grey800
    }
    AppIcon {
        visible: head.help.length > 0
        name: "help_outline"
        size: 16
        color: Theme.grey700
        HoverHandler {
            id: hover
        }
        ToolTip.visible: hover.hovered
        ToolTip.text: head.help
        ToolTip.delay: 300
    }
    Item {
        Layout.fillWidth: true
    }
}
