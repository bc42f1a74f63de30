import QtQuick
import QtQuick.Controls
import Tirva.Ui

// What the documentation area shows while it has no card: the listening animation during a
// recording, else a short note (nothing recorded yet, or the recording's documentation is
// still to come).
Item {
    id: empty
    property bool recording: false
    property string messageKey

    objectName: "emptyState"
    implicitWidth: recording ? listening.implicitWidth : note.implicitWidth + 48
    implicitHeight: recording ? listening.implicitHeight : note.implicitHeight + 48

    ListeningAnimation {
        id: listening
        anchors.centerIn: parent
        visible: empty.recording && empty.visible
    }
    Label {
        id: note
        objectName: "emptyStateText"
        visible: !empty.recording
        anchors.centerIn: parent
        width: Math.min(implicitWidth, empty.width - 48)
        text: empty.messageKey.length > 0 ? qsTr(empty.messageKey) : ""
        font.pixelSize: Theme.textSizeBodyLarge
        color: Theme.grey700
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
