import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The floating message bar at the bottom of the screen: one message at a time, 4 s, in
// white on red for a failure and on green for a success.
Rectangle {
    id: bar
    property string kind
    property string message

    function show(newKind, newMessage) {
        kind = newKind;
        message = newMessage;
        visible = true;
        expiry.restart();
    }

    objectName: "messageBar"
    visible: false
    z: 100
    radius: 8
    color: kind === "success" ? Theme.green800 : Theme.error
    width: Math.min(parent.width - 32, row.implicitWidth + 32)
    height: row.implicitHeight + 24
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 16

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, bar.parent.width - 64)
        spacing: Theme.spacingWide
        AppIcon {
            name: bar.kind === "success" ? "check_circle" : "error"
            size: 20
            color: "white"
        }
        Label {
            objectName: "messageText"
            text: bar.message
            color: "white"
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    Timer {
        id: expiry
        interval: 4000
        onTriggered: bar.visible = false
    }
}
