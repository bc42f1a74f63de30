import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A full-width action button that shows a progress indicator instead of its text while busy.
Button {
    id: button
    property bool busy: false
    enabled: !busy
    highlighted: true
    Layout.fillWidth: true
    Layout.preferredHeight: 48
    // The form's submit button: Enter presses it, as in the fields above it.
    Keys.onReturnPressed: if (enabled)
        clicked()
    Keys.onEnterPressed: if (enabled)
        clicked()
    contentItem: Item {
        implicitHeight: 24
        Label {
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font.bold: true
            color: button.enabled ? "white" : Theme.grey700
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: 24
            height: 24
        }
    }
}
