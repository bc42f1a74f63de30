import QtQuick
import QtQuick.Controls
import Tirva.Ui

// One step of a selector, coloured by what it is (id, class, attribute, pseudo-class, element).
Rectangle {
    property string text
    property string kind
    readonly property color tone: TextKinds.colors[kind] || Theme.neutral600

    implicitWidth: stepLabel.implicitWidth + 12
    implicitHeight: stepLabel.implicitHeight + 4
    radius: 4
    color: Qt.alpha(tone, 0.10)
    border.color: Qt.alpha(tone, 0.3)
    Label {
        id: stepLabel
        anchors.centerIn: parent
        text: parent.text
        color: parent.tone
        font.family: "monospace"
        font.pixelSize: Theme.textSizeSmall
    }
}
