import QtQuick
import QtQuick.Controls
import Tirva.Ui
import Tirva.SequenceEditor

// The "+" beside a text field of the automation editors: inserts a placeholder such as
// {history} at the field's cursor, over its selection, or at its end when it never had a
// cursor. The field keeps its selection while the menu is open (persistentSelection).
IconButton {
    id: menuButton
    // A TextField or TextArea.
    property Item field: null
    property bool fieldHadCursor: false
    signal inserted

    objectName: "placeholderMenuButton"
    iconName: "add"
    toolTipText: "Insert Placeholder"
    // The field keeps the focus, and with it its cursor.
    focusPolicy: Qt.NoFocus
    onClicked: menu.open()

    // The field is a TextField or a TextArea; the two share these properties but no type.
    // qmllint disable type
    function insert(name) {
        const start = fieldHadCursor ? Math.min(field.selectionStart, field.selectionEnd) : -1;
        const end = fieldHadCursor ? Math.max(field.selectionStart, field.selectionEnd) : -1;
        const result = SequencePlaceholders.insert(field.text, start, end, name);
        field.text = result.text;
        field.cursorPosition = result.cursor;
        inserted();
    }

    // qmllint enable type
    Connections {
        target: menuButton.field
        function onActiveFocusChanged() {
            if (menuButton.field.activeFocus)
                menuButton.fieldHadCursor = true;
        }
    }

    Menu {
        id: menu
        objectName: "placeholderMenu"
        y: menuButton.height
        // Wide enough for the longest name, {temporaryTranscript}.
        width: 260
        Instantiator {
            model: SequencePlaceholders.names
            delegate: MenuItem {
                objectName: "placeholder_" + modelData
                text: "{" + modelData + "}"
                onTriggered: menuButton.insert(modelData)
            }
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
    }
}
