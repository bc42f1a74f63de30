import QtQuick
import QtQuick.Controls
import Tirva.Ui

// A key of the keyboard drawn as a small cap, for instructions.
Rectangle {
    property alias text: label.text

    implicitWidth: label.implicitWidth + 14
    implicitHeight: label.implicitHeight + 6
    radius: 4
    color: Theme.grey100
    border.color: Theme.grey400

    Label {
        id: label
        anchors.centerIn: parent
        font.family: "monospace"
        font.pixelSize: Theme.textSizeBody
        font.bold: true
    }
}
