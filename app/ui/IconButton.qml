import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A flat button that shows one icon of the bundled set, with a tooltip that names its action.
ToolButton {
    id: button
    property string iconName
    property string toolTipText
    property int iconSize: 24
    property color iconColor: Material.foreground
    // Right under a toolbar the tooltip opens below the button.
    property bool toolTipBelow: false

    contentItem: AppIcon {
        name: button.iconName
        size: button.iconSize
        color: button.enabled ? button.iconColor : Material.hintTextColor
    }
    Accessible.name: toolTipText
    // The tooltip needs the hover, whatever the platform's hover hint says.
    hoverEnabled: true
    ControlToolTip {
        objectName: button.objectName + ":toolTip"
        control: button
        below: button.toolTipBelow
        text: button.toolTipText
    }
}
