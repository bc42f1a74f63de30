import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// How many minutes after a send the patient is deleted. Opens on the stored value; Enter or
// the save button stores it, a failed save keeps the dialog open and says so.
Dialog {
    id: dialog
    required property var services
    readonly property var dialogState: services.createState("PatientExpiryDialog")

    objectName: "patientExpiryDialog"
    title: qsTr("settings.expiration.dialogTitle")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 420, 420)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Component.onCompleted: dialog.dialogState.keepWith(dialog)
    onOpened: if (!dialog.dialogState.loading)
        minutesField.forceActiveFocus()

    function save() {
        if (!dialog.dialogState.loading)
            dialog.dialogState.save();
    }

    Connections {
        target: dialog.dialogState
        function onSaved() {
            dialog.close();
        }
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacing

        BusyIndicator {
            objectName: "expiryLoading"
            visible: dialog.dialogState.loading
            running: visible
            Layout.preferredHeight: 64
            Layout.alignment: Qt.AlignHCenter
        }
        TextField {
            id: minutesField
            objectName: "expiryMinutesField"
            visible: !dialog.dialogState.loading
            text: dialog.dialogState.text
            placeholderText: "720"
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator {
                regularExpression: /[0-9]*/
            }
            Layout.preferredWidth: 140
            onTextEdited: dialog.dialogState.text = text
            onVisibleChanged: if (visible && dialog.opened)
                forceActiveFocus()
            Keys.onReturnPressed: dialog.save()
            Keys.onEnterPressed: dialog.save()
        }
        Label {
            objectName: "expiryExplanation"
            visible: !dialog.dialogState.loading
            text: dialog.dialogState.explanation
            font.pixelSize: Theme.textSizeSmall
            color: Theme.grey700
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "expirySaveError"
            visible: dialog.dialogState.saveFailed
            text: qsTr("settings.expiration.saveError")
            font.pixelSize: Theme.textSizeSmall
            color: Theme.error
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "expiryCancel"
            flat: true
            text: qsTr("common.cancel")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            objectName: "expirySave"
            flat: true
            enabled: !dialog.dialogState.loading && !dialog.dialogState.saving
            text: qsTr("common.save")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.save()
        }
    }
}
