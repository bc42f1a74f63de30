import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A button with an icon of the bundled set before its text.
Button {
    id: button
    property string iconName
    readonly property color contentColor: enabled ? Material.foreground : Material.hintTextColor

    contentItem: RowLayout {
        spacing: 8
        AppIcon {
            name: button.iconName
            size: 18
            color: button.contentColor
        }
        Label {
            text: button.text
            font: button.font
            color: button.contentColor
        }
    }
}
