import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The advanced settings: a card that opens and closes on its heading, closed at first.
Rectangle {
    id: card
    property bool expanded: false
    default property alias content: body.data
    readonly property alias header: toggle

    radius: 12
    color: "white"
    border.color: Theme.slate150
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        ItemDelegate {
            id: toggle
            objectName: "advancedToggle"
            focusPolicy: Qt.StrongFocus
            padding: 14
            leftPadding: 16
            rightPadding: 12
            Layout.fillWidth: true
            Accessible.name: qsTr("settings.section.advanced")
            Accessible.checkable: true
            Accessible.checked: card.expanded
            onClicked: card.expanded = !card.expanded
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            background: Rectangle {
                radius: 12
                color: toggle.hovered ? Theme.blueTint120 : "transparent"
                border.width: toggle.visualFocus ? 2 : 0
                border.color: Theme.primary
            }
            contentItem: RowLayout {
                spacing: Theme.spacingSection
                AppIcon {
                    name: "tune"
                    color: Theme.primary
                }
                Label {
                    text: qsTr("settings.section.advanced")
                    font.pixelSize: Theme.textSizeLead
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                AppIcon {
                    name: card.expanded ? "expand_less" : "expand_more"
                    color: Theme.grey700
                }
            }
        }

        ColumnLayout {
            id: body
            objectName: "advancedBody"
            visible: card.expanded
            spacing: 10
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.topMargin: 2
        }
    }
}
