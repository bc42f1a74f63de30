import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A centred progress indicator, with the message 16 px below it when there is one.
Item {
    property string message

    ColumnLayout {
        anchors.centerIn: parent
        spacing: Theme.spacingSection
        BusyIndicator {
            running: parent.visible
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "loadingMessage"
            visible: text.length > 0
            text: message
            color: Theme.grey700
            horizontalAlignment: Text.AlignHCenter
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
