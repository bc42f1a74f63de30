import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// A button with an icon of the bundled set before its text; while `busy` a small progress
// indicator takes the icon's place.
Button {
    id: button
    property string iconName
    property bool busy: false
    readonly property color contentColor: enabled ? Material.foreground : Material.hintTextColor

    Keys.onReturnPressed: if (enabled)
        clicked()
    Keys.onEnterPressed: if (enabled)
        clicked()

    contentItem: RowLayout {
        spacing: Theme.spacing
        AppIcon {
            visible: !button.busy
            name: button.iconName
            size: 18
            color: button.contentColor
        }
        BusyIndicator {
            visible: button.busy
            running: button.busy
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        Label {
            text: button.text
            font: button.font
            color: button.contentColor
        }
    }
}
