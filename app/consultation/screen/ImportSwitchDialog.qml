import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Another program asks to open a patient while a consultation is recorded: the patient's name
// and age, and that the recording stops. "Keep recording" has the focus; Escape, a click beside
// the dialog or cancel keep the consultation as it is.
Dialog {
    id: dialog
    required property var dialogState

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(560, (parent ? parent.width : 560) - 32)
    title: qsTr("import.switch.title")

    onOpened: keepButton.forceActiveFocus()
    // Every way of closing without a choice ends here; after a choice it does nothing more.
    onClosed: dialogState.dismiss()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        Label {
            objectName: "importSwitchPatient"
            text: dialog.dialogState.patientName
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "importSwitchAge"
            text: dialog.dialogState.ageText
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: Theme.spacingWide
            Layout.fillWidth: true
            AppIcon {
                name: "warning"
                color: Theme.warningText
                Layout.alignment: Qt.AlignTop
            }
            Label {
                text: qsTr("import.switch.recordingStops")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            id: keepButton
            objectName: "importSwitchKeep"
            text: qsTr("import.switch.keep")
            flat: true
            highlighted: true
            onClicked: dialog.close()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
        Button {
            objectName: "importSwitchOpen"
            text: qsTr("import.switch.open")
            flat: true
            onClicked: {
                dialog.dialogState.confirm();
                dialog.close();
            }
        }
    }
}
