import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// One configuration page of an automation mode: icon, bold title, a description of at most
// four lines. Reached with Tab, opened with Enter, Space or a click.
ItemDelegate {
    id: card
    property string iconName
    property string title
    property string description

    focusPolicy: Qt.StrongFocus
    padding: 16
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.alignment: Qt.AlignTop
    Accessible.name: title
    Accessible.description: description
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 12
        color: card.down ? Theme.blueTint200 : (card.hovered ? Theme.blueTint120 : "white")
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? Theme.primary : Theme.slate150
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing
        AppIcon {
            name: card.iconName
            size: 28
            color: Theme.primary
        }
        Label {
            text: card.title
            font.pixelSize: Theme.textSizeLead
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: card.description
            color: Theme.grey700
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
