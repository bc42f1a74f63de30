import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// The update offered in the user's version row: version and notes, "later" or "install now";
// where this installation cannot install it, where the update is to be had instead.
Dialog {
    id: dialog
    required property var notice
    signal installRequested

    objectName: "updateDialog"
    title: qsTr("update.available")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 440, 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: (installButton.visible ? installButton : laterButton).forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        Label {
            objectName: "updateVersionLine"
            visible: dialog.notice.versionName.length > 0
            text: I18n.withParams(qsTr("update.versionAvailable"), {
                    "version": dialog.notice.versionName
                })
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "updateReleaseNotes"
            visible: dialog.notice.releaseNotes.length > 0
            text: dialog.notice.releaseNotes
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextEdit {
            objectName: "updateManualInstall"
            visible: !dialog.notice.installable
            text: dialog.notice.downloadAddress.length > 0 ? I18n.withParams(qsTr("update.manualInstall"), {
                    "address": dialog.notice.downloadAddress
                }) : qsTr("update.manualInstallUnknown")
            readOnly: true
            selectByMouse: true
            wrapMode: Text.Wrap
            color: Theme.grey800
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            id: laterButton
            objectName: "updateLater"
            flat: true
            text: qsTr("update.later")
            onClicked: dialog.close()
        }
        Button {
            id: installButton
            objectName: "updateInstall"
            visible: dialog.notice.installable
            highlighted: true
            text: qsTr("update.installNow")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.close();
                dialog.installRequested();
            }
        }
    }
}
