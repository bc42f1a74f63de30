import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The first step of deleting the account: what will be lost. `proceed` fires after the red
// button closed the dialog; every other way of closing ends the deletion.
Dialog {
    id: dialog
    signal proceed

    objectName: "deleteAccountWarning"
    title: qsTr("settings.deleteAccount")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 460, 460)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: cancelButton.forceActiveFocus()

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 10
        Label {
            text: qsTr("settings.deleteAccountWarning")
            color: Theme.error
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("settings.deleteAccountDescription")
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            model: [qsTr("settings.userAccount"), qsTr("settings.allPatientData"), qsTr("settings.savedTemplates"), qsTr("settings.integrationConfigs"), qsTr("settings.localSettings")]
            Label {
                required property string modelData
                text: "• " + modelData
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            id: cancelButton
            objectName: "deleteWarningCancel"
            flat: true
            text: qsTr("common.cancel")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            objectName: "deleteWarningProceed"
            flat: true
            text: qsTr("settings.deleteAccount")
            Material.foreground: Theme.error
            font.bold: true
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.close();
                dialog.proceed();
            }
        }
    }
}
