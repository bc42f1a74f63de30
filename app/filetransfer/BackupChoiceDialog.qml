import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The cloud backups of the file-transfer settings; closes with the chosen one.
Dialog {
    id: dialog
    property var choice: null
    modal: true
    title: "Restore from Cloud"
    anchors.centerIn: Overlay.overlay
    width: 460
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onRejected: if (dialog.choice) dialog.choice.abandon()

    ColumnLayout {
        width: parent.width
        BusyIndicator { visible: !!dialog.choice && dialog.choice.busy; running: visible }
        Label { visible: !!dialog.choice && dialog.choice.errorText !== ""; text: dialog.choice ? dialog.choice.errorText : ""; color: "#D93025" }
        Repeater {
            model: dialog.choice ? dialog.choice.entries : []
            ItemDelegate {
                required property var modelData
                required property int index
                objectName: "backupEntry:" + index
                Layout.fillWidth: true
                text: (modelData.thisDevice ? "This device" : (modelData.deviceName || "")) + " — " + modelData.createdAt
                      + (modelData.summary ? " (" + modelData.summary + ")" : "")
                // The page closes the dialog once the choice is taken.
                onClicked: dialog.choice.choose(modelData.id)
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: "Cancel"; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
    }
}
