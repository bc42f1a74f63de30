import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// Runs the consultation screen's re-categorisation of the transcript: in the accent colour
// while it can, grey otherwise, with a small progress indicator instead of its icon while busy.
IconButton {
    id: button
    property bool busy: false

    iconName: "autorenew"
    iconColor: Material.accentColor
    toolTipText: qsTr("categorization.recategorizeTooltip")

    BusyIndicator {
        anchors.centerIn: parent
        visible: button.busy
        running: visible
        width: 20
        height: 20
    }
    Binding {
        target: button.contentItem
        property: "visible"
        value: !button.busy
    }
}
