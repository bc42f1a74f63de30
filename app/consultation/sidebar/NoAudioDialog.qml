import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Tells the doctor that the microphone delivers no signal while the recording goes on. It
// leaves the recording alone; the button, Escape or a click outside close it.
Dialog {
    id: dialog
    objectName: "noAudioDialog"

    modal: true
    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 440, 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: acknowledge.forceActiveFocus()

    header: RowLayout {
        spacing: 10
        AppIcon {
            name: "warning"
            color: Theme.error
            Layout.leftMargin: 24
            Layout.topMargin: 20
            Layout.alignment: Qt.AlignTop
        }
        Label {
            objectName: "noAudioTitle"
            text: qsTr("noAudio.title")
            font.pixelSize: Theme.textSizeTitle
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.rightMargin: 24
            Layout.topMargin: 20
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingWide
        Label {
            text: qsTr("noAudio.body")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("noAudio.stillRecording")
            font.weight: Font.DemiBold
            color: Theme.error
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            id: acknowledge
            objectName: "noAudioAcknowledge"
            flat: true
            text: qsTr("noAudio.acknowledge")
            onClicked: dialog.close()
        }
    }
}
