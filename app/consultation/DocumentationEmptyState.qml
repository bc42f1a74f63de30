import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// What the card area shows while it has no card: during a recording that it is listening,
// otherwise one centred line on what comes next.
Item {
    id: empty
    property bool listening: false
    property string messageKey

    objectName: "documentationEmptyState"
    implicitHeight: listening ? listeningColumn.implicitHeight + 64 : message.implicitHeight + 48

    ColumnLayout {
        id: listeningColumn
        objectName: "documentationListening"
        visible: empty.listening
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 8
        AppIcon {
            name: "mic"
            size: 48
            color: "#0A84FF"
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("conversation.recordingEmptyTitle")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 20
        }
        Label {
            text: qsTr("conversation.recordingEmptySubtitle")
            font.pixelSize: 13
            color: "#5F6368"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }
    Label {
        id: message
        objectName: "documentationEmptyMessage"
        visible: !empty.listening
        anchors.centerIn: parent
        width: parent.width - 48
        text: empty.messageKey.length > 0 ? qsTr(empty.messageKey) : ""
        font.pixelSize: 14
        color: "#5F6368"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
