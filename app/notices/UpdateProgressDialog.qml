import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// While the installer downloads and its signature is checked; only the outcome closes it.
Dialog {
    id: dialog
    objectName: "updateProgressDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 360, 360)
    closePolicy: Popup.NoAutoClose

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingSection
        BusyIndicator {
            running: dialog.visible
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("update.downloading")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }
}
