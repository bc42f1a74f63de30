import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One settings entry: a card with an icon, a title and a subtitle; a link ends with a chevron.
// Reached with Tab, opened with Enter, Space or a click.
ItemDelegate {
    id: entry
    property string iconName
    property string title
    property string subtitle
    // Shown left of the chevron, in semi-bold ("F3").
    property string trailingText
    property bool link: true
    property bool destructive: false
    readonly property color accentColor: destructive ? Theme.error : Theme.primary

    focusPolicy: Qt.StrongFocus
    padding: 14
    leftPadding: 16
    rightPadding: 12
    Layout.fillWidth: true
    Accessible.name: title
    Accessible.description: subtitle
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 12
        color: entry.down ? Theme.blueTint200 : (entry.hovered ? Theme.blueTint120 : "white")
        border.width: entry.visualFocus ? 2 : 1
        border.color: entry.visualFocus ? entry.accentColor : Theme.slate150
    }

    contentItem: RowLayout {
        spacing: Theme.spacingSection
        AppIcon {
            name: entry.iconName
            color: entry.accentColor
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: entry.title
                font.pixelSize: Theme.textSizeLead
                font.weight: Font.Medium
                color: entry.destructive ? entry.accentColor : Theme.surfaceText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                visible: text.length > 0
                text: entry.subtitle
                font.pixelSize: Theme.textSizeBody
                color: Theme.grey700
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Label {
            objectName: entry.objectName + ":trailing"
            visible: text.length > 0
            text: entry.trailingText
            font.weight: Font.DemiBold
        }
        AppIcon {
            visible: entry.link
            name: "chevron_right"
            color: Theme.grey700
        }
    }
}
