import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// The message bar at the bottom of a screen, shown while its state holds a text. A "code"
// message (a report's password) stands on blue with a key, its code large and monospace under
// the text.
Rectangle {
    id: bar
    required property var source
    readonly property bool showsCode: source.kind === "code"

    objectName: "messageBar"
    visible: source.text.length > 0
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: content.implicitHeight + 28
    z: 100
    color: source.kind === "error" ? Theme.error : source.kind === "warning" ? Theme.orange850 : source.kind === "success" ? Theme.green800 : source.kind === "primary" ? Material.primary : bar.showsCode ? Theme.primary : Theme.snackbar

    AppIcon {
        id: icon
        objectName: "messageBarIcon"
        visible: bar.showsCode
        name: "key"
        color: "white"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 24
    }
    Column {
        id: content
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: icon.visible ? icon.right : parent.left
        anchors.right: action.visible ? action.left : parent.right
        anchors.leftMargin: icon.visible ? 16 : 24
        anchors.rightMargin: action.visible ? 8 : 24
        spacing: Theme.spacingTight

        Label {
            id: message
            objectName: "messageBarText"
            width: parent.width
            text: bar.source.text
            color: "white"
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "messageBarCode"
            visible: bar.showsCode
            width: parent.width
            text: bar.showsCode ? bar.source.code : ""
            color: "white"
            font.family: "monospace"
            font.bold: true
            font.pixelSize: 24
            wrapMode: Text.WrapAnywhere
        }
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
