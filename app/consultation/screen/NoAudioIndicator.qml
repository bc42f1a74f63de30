import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// Tells that the microphone delivers no signal; takes no space while hidden. It has no action.
Rectangle {
    id: indicator
    property bool shown: false

    objectName: "noAudioIndicator"
    visible: shown
    implicitWidth: visible ? row.implicitWidth + 16 : 0
    implicitHeight: 32
    radius: 8
    color: Theme.errorContainer

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            name: "volume_off"
            size: 18
            color: Theme.errorContainerText
        }
        Label {
            text: qsTr("noAudio.indicator")
            color: Theme.errorContainerText
            font.pixelSize: Theme.textSizeBody
            font.weight: Font.Medium
        }
    }
}
