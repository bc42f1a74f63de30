import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The user's own text blocks: a search box from six blocks on, one row per block with its
// enable switch; a row opens the block in the editor.
SectionCard {
    id: card
    required property var screen
    signal createRequested

    contentSpacing: 8

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: qsTr("textbausteine.custom.title")
            font.bold: true
            font.pixelSize: Theme.textSizeSubtitle
            Layout.fillWidth: true
        }
        IconButton {
            objectName: "newBlockButton"
            iconName: "add"
            iconColor: Theme.primary
            toolTipText: qsTr("textbausteine.createNew")
            onClicked: card.createRequested()
        }
    }

    TextField {
        objectName: "blockSearch"
        visible: card.screen.blockCount >= 6
        placeholderText: qsTr("textbausteine.search")
        leftPadding: 36
        text: card.screen.filter
        onTextEdited: card.screen.filter = text
        Layout.fillWidth: true
        AppIcon {
            name: "search"
            size: 20
            color: Theme.grey700
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Repeater {
        model: card.screen.blocks
        ItemDelegate {
            id: blockRow
            required property var modelData
            readonly property bool selected: card.screen.hasSelection && card.screen.selectedId === modelData.id
            objectName: "block:" + modelData.id
            highlighted: selected
            padding: 8
            Layout.fillWidth: true
            background: Rectangle {
                radius: 8
                color: blockRow.selected ? Theme.primaryContainer : (blockRow.hovered ? Theme.grey100 : "transparent")
            }
            contentItem: RowLayout {
                spacing: Theme.spacing
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: blockRow.modelData.name
                        font.weight: Font.DemiBold
                        color: blockRow.modelData.enabled ? Theme.surfaceText : Theme.grey500
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "preview"
                        text: blockRow.modelData.preview
                        color: Theme.grey700
                        font.pixelSize: Theme.textSizeSmall
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Switch {
                    objectName: "blockEnabled"
                    checked: blockRow.modelData.enabled
                    // The switch shows the stored value until the reload after the write.
                    onToggled: {
                        card.screen.setSnippetEnabled(blockRow.modelData.id, checked);
                        checked = Qt.binding(() => blockRow.modelData.enabled);
                    }
                }
            }
            onClicked: card.screen.openEditor(modelData.id)
        }
    }

    Label {
        objectName: "noBlocks"
        visible: card.screen.blocks.length === 0
        text: qsTr("textbausteine.empty")
        color: Theme.grey500
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
