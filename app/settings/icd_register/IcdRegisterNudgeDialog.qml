import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The hint to upload the practice's ICD register, so that diagnoses reach the practice system
// in the register's exact wording. Closing it without an answer brings it back next time.
Dialog {
    id: dialog
    required property var dialogState

    objectName: "icdRegisterNudge"
    title: qsTr("icdRegisterNudge.title")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 468, 468)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: uploadButton.forceActiveFocus()
    onClosed: dialogState.dismiss()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        Label {
            text: qsTr("icdRegisterNudge.body")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("icdRegisterNudge.laterHint")
            font.pixelSize: Theme.textSizeSmall
            color: Theme.grey700
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "icdRegisterNudgeLater"
            flat: true
            text: qsTr("icdRegisterNudge.later")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.dialogState.later();
                dialog.close();
            }
        }
        Button {
            id: uploadButton
            objectName: "icdRegisterNudgeUpload"
            highlighted: true
            text: qsTr("icdRegisterNudge.action")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.dialogState.upload();
                dialog.close();
            }
        }
    }
}
