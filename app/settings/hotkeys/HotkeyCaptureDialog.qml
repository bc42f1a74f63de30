import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Waits for one key combination: modifiers first, then the main key. Escape or "cancel" close
// it without a key; a click outside does not. A refused combination says why and waits on.
Dialog {
    id: dialog
    required property var screenState

    objectName: "hotkeyCaptureDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 420, 420)
    title: qsTr("hotkey.capture.title")
    closePolicy: Popup.NoAutoClose

    onOpened: keyTarget.forceActiveFocus()

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingWide

        Label {
            text: qsTr("hotkey.capture.description")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Label {
            objectName: "hotkeyCaptureRefusal"
            visible: text !== ""
            text: dialog.screenState.captureRefusal
            color: Material.color(Material.Red)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        // Takes every key, Tab and Enter included, so each can be part of a hotkey.
        Item {
            id: keyTarget
            objectName: "hotkeyCaptureTarget"
            focus: true
            implicitHeight: 1
            Layout.fillWidth: true
            Keys.onShortcutOverride: event => event.accepted = true
            Keys.onPressed: event => {
                event.accepted = true;
                if (event.isAutoRepeat)
                    return;
                if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier) {
                    dialog.cancel();
                    return;
                }
                if (dialog.screenState.captureKey(event.key, event.modifiers))
                    dialog.close();
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "hotkeyCaptureCancel"
            flat: true
            focusPolicy: Qt.NoFocus
            text: qsTr("common.cancel")
            onClicked: dialog.cancel()
        }
    }

    function cancel() {
        dialog.screenState.cancelCapture();
        dialog.close();
    }
}
