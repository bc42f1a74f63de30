import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A white card of the settings pages; its content is laid out by the caller.
Pane {
    padding: 16
    Layout.fillWidth: true
    background: Rectangle {
        radius: 12
        color: "white"
        border.width: 1
        border.color: Theme.slate150
    }
}
