import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Templates
import Tirva.Ui

// The code rows of a card while they are edited: a row per code (as in the quick-template
// editor) and a button that adds an empty one. Every change goes straight into the rows.
ColumnLayout {
    id: editor
    property var rows: null
    property string categoryKey
    // The last row was removed.
    signal emptied

    spacing: 6

    Repeater {
        model: editor.rows
        QuickTemplateEntryRow {
            required property int index
            required property var model
            objectName: "card:" + editor.categoryKey + ":entry:" + index
            code: model.code
            description: model.description
            onCodeEdited: text => model.code = text
            onDescriptionEdited: text => model.description = text
            onDeleteRequested: {
                editor.rows.removeAt(index)
                if (editor.rows.count === 0) editor.emptied()
            }
            Layout.fillWidth: true
        }
    }
    IconTextButton {
        objectName: "card:" + editor.categoryKey + ":addEntry"
        flat: true
        iconName: "add"
        text: qsTr("schnellvorlagen.addEntry")
        font.pixelSize: 13
        onClicked: editor.rows.appendEmpty()
    }
}
