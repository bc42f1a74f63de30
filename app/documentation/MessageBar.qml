import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The message bar at the bottom of a screen, shown while its state holds a text.
Rectangle {
    id: bar
    required property var source

    objectName: "messageBar"
    visible: source.text.length > 0
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: message.implicitHeight + 28
    z: 100
    color: source.kind === "error" ? "#B3261E"
         : source.kind === "warning" ? "#ED6C02"
         : source.kind === "success" ? "#2E7D32"
         : source.kind === "primary" ? Material.primary : "#323232"

    Label {
        id: message
        objectName: "messageBarText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: action.visible ? action.left : parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: action.visible ? 8 : 24
        text: bar.source.text
        color: "white"
        wrapMode: Text.Wrap
    }
    Button {
        id: action
        objectName: "messageBarAction"
        visible: bar.source.actionText.length > 0
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 12
        flat: true
        text: bar.source.actionText
        font.bold: true
        Material.foreground: "white"
        onClicked: bar.source.triggerAction()
    }
}
