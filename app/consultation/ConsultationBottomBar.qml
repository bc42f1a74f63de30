import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The bottom bar: the delete button at the left, the send control in the middle, and an empty
// box that balances the row.
Pane {
    id: bar
    property var screenState: null
    signal deleteRequested

    padding: 8
    background: Rectangle {
        color: "white"
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: "#DADCE0" }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 8

        IconTextButton {
            objectName: "deletePatientButton"
            flat: true
            iconName: "delete"
            text: qsTr("common.delete")
            Material.foreground: "#B3261E"
            onClicked: bar.deleteRequested()
        }
        Item { Layout.fillWidth: true }
        SendControl {
            screenState: bar.screenState
        }
        Item { Layout.fillWidth: true }
        Item { implicitWidth: 72 }
    }
}
