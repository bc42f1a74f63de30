import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Core

// The update offered in the user's version row: version and notes, "later" or "install now".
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
    onOpened: installButton.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Label {
            objectName: "updateVersionLine"
            visible: dialog.notice.versionName.length > 0
            text: I18n.withParams(qsTr("update.versionAvailable"),
                                  { version: dialog.notice.versionName })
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
    }

    footer: DialogButtonBox {
        Button {
            objectName: "updateLater"
            flat: true
            text: qsTr("update.later")
            onClicked: dialog.close()
        }
        Button {
            id: installButton
            objectName: "updateInstall"
            highlighted: true
            text: qsTr("update.installNow")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.close()
                dialog.installRequested()
            }
        }
    }
}
