import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// After a casefile send that wrote only some topics: the counts and the failed topics, then
// "send the failed ones again" (focused, also Enter) or "finish with them unsent". Escape,
// cancel or a click beside the dialog keeps the consultation open with nothing more sent.
Dialog {
    id: dialog
    required property var dialogState

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(640, (parent ? parent.width : 640) - 32)
    title: qsTr("api.duriaRetry.title")

    function choose(action) {
        action();
        dialog.close();
    }

    onOpened: retryButton.forceActiveFocus()
    // Every way of closing without a choice ends here; after a choice it does nothing more.
    onClosed: dialogState.dismiss()

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacingWide
        AppIcon {
            name: "warning"
            color: Theme.warningText
            Layout.alignment: Qt.AlignTop
        }
        Label {
            objectName: "duriaRetryMessage"
            text: dialog.dialogState.message
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "duriaRetryCancel"
            text: qsTr("common.cancel")
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "duriaRetryAccept"
            text: qsTr("api.duriaRetry.acceptUnsent")
            flat: true
            onClicked: dialog.choose(() => dialog.dialogState.acceptUnsent())
        }
        Button {
            id: retryButton
            objectName: "duriaRetryFailed"
            text: qsTr("api.duriaRetry.retryFailed")
            flat: true
            highlighted: true
            onClicked: dialog.choose(() => dialog.dialogState.retryFailed())
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
