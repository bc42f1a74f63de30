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

    contentItem: AppIcon {
        name: button.iconName
        size: button.iconSize
        color: button.enabled ? button.iconColor : Material.hintTextColor
    }
    Accessible.name: toolTipText
    ToolTip.visible: hovered && toolTipText.length > 0
    ToolTip.text: toolTipText
    ToolTip.delay: 500
}
