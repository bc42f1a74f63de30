import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The code rows of a card while they are edited: a header, a row per code (code, description
// with the catalogue's suggestions, for "icd" the provenance badge and the register hint, a
// delete button) and a button that adds an empty row. Every keystroke goes through the card.
ColumnLayout {
    id: editor
    required property var card
    readonly property var rows: card.rows
    readonly property string categoryKey: card.categoryKey
    // The row whose code input takes the focus once it is drawn; -1 for none.
    property int focusRow: -1

    spacing: 6

    function focusCode(row) {
        focusRow = row;
        Qt.callLater(function () {
                const item = repeater.itemAt(editor.focusRow);
                if (item)
                    item.focusCode();
                editor.focusRow = -1;
            });
    }
    function add() {
        focusCode(editor.card.addEntry());
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Label {
            text: "CODE"
            font.pixelSize: Theme.textSizeCaption
            font.weight: 600
            color: Theme.grey700
            Layout.fillWidth: true
            Layout.preferredWidth: 2
        }
        Label {
            text: "BESCHREIBUNG"
            font.pixelSize: Theme.textSizeCaption
            font.weight: 600
            color: Theme.grey700
            Layout.fillWidth: true
            Layout.preferredWidth: 4
        }
        Item {
            implicitWidth: 36
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.slate200
    }

    Repeater {
        id: repeater
        model: editor.rows
        CodeEntryEditorRow {
            required property int index
            required property var model
            objectName: "card:" + editor.categoryKey + ":entry:" + index
            visible: !model.hidden
            card: editor.card
            row: index
            code: model.code
            description: model.description
            autoAdded: model.autoAdded
            ebmCipher: model.ebmCipher
            notInRegister: model.notInRegister
            onDeleteRequested: {
                const next = Math.min(index, editor.rows.count - 2);
                editor.card.deleteEntry(index);
                if (editor.card.editing && next >= 0)
                    editor.focusCode(next);
            }
            Layout.fillWidth: true
        }
    }
    IconTextButton {
        objectName: "card:" + editor.categoryKey + ":addEntry"
        flat: true
        iconName: "add"
        text: "Hinzufügen"
        font.pixelSize: Theme.textSizeBody
        onClicked: editor.add()
    }
}
