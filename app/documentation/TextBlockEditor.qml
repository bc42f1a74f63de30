import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The editor of one text block: its spoken name, its text, whether it is active, and save,
// cancel and delete.
SectionCard {
    id: card
    required property var screen
    readonly property alias nameField: nameField
    signal deleteRequested

    Label {
        objectName: "editorTitle"
        text: qsTr(card.screen.hasSelection ? "textbausteine.editor.editTitle" : "textbausteine.editor.newTitle")
        font.bold: true
        font.pixelSize: Theme.textSizeSubtitle
    }
    Label {
        text: qsTr("textbausteine.editor.name")
        color: Theme.grey700
    }
    TextField {
        id: nameField
        objectName: "blockName"
        placeholderText: "z. B. Aufklärung NNH-OP"
        text: card.screen.name
        onTextEdited: card.screen.name = text
        onAccepted: if (card.screen.canSave)
            card.screen.saveSnippet()
        Layout.fillWidth: true
    }
    Label {
        text: qsTr("textbausteine.namingTip")
        color: Theme.grey700
        font.pixelSize: Theme.textSizeSmall
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.fillWidth: true
    }
    Label {
        text: qsTr("textbausteine.editor.body")
        color: Theme.grey700
    }
    ScrollView {
        id: bodyScroll
        readonly property real lineHeight: bodyField.font.pixelSize * 1.4
        // The text wraps at the panel's width; its own width does not widen the panel.
        contentWidth: availableWidth
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(bodyField.implicitHeight, 6 * lineHeight + bodyField.topPadding + bodyField.bottomPadding), 14 * lineHeight + bodyField.topPadding + bodyField.bottomPadding)
        TextArea {
            id: bodyField
            objectName: "blockBody"
            wrapMode: TextEdit.Wrap
            text: card.screen.body
            onTextChanged: card.screen.body = text
            Keys.onTabPressed: event => {
                nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                event.accepted = true;
            }
            Keys.onBacktabPressed: event => {
                nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                event.accepted = true;
            }
        }
    }
    Label {
        text: qsTr("textbausteine.editor.boldHint")
        color: Theme.grey700
        font.pixelSize: Theme.textSizeSmall
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    RowLayout {
        spacing: Theme.spacing
        Layout.fillWidth: true
        Switch {
            objectName: "editorActive"
            visible: card.screen.hasSelection
            text: qsTr("textbausteine.editor.active")
            checked: card.screen.editorEnabled
            onToggled: card.screen.editorEnabled = checked
        }
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "deleteBlock"
            visible: card.screen.hasSelection
            flat: true
            text: qsTr("textbausteine.editor.delete")
            Material.foreground: Theme.error
            onClicked: card.deleteRequested()
        }
        Button {
            objectName: "cancelBlock"
            flat: true
            text: qsTr("common.cancel")
            onClicked: card.screen.closeEditor()
        }
        BusyButton {
            objectName: "saveBlock"
            text: qsTr("textbausteine.editor.save")
            busy: card.screen.saving
            enabled: card.screen.canSave && !card.screen.saving
            Layout.fillWidth: false
            Layout.preferredWidth: 140
            onClicked: card.screen.saveSnippet()
        }
    }
}
