import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// Shown while the account is being deleted; nothing closes it but the end of the deletion.
Dialog {
    id: dialog
    objectName: "deletingAccount"
    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.NoAutoClose

    RowLayout {
        spacing: Theme.spacingSection
        BusyIndicator {
            running: dialog.visible
        }
        Label {
            text: qsTr("settings.deletingAccount")
        }
    }
}
