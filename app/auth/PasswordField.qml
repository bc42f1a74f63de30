import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A password field with the eye button that shows or hides its characters.
RowLayout {
    id: row
    property alias field: input
    property bool obscured: true
    property alias placeholderText: input.placeholderText
    signal edited(string text)
    signal toggled
    signal accepted

    Layout.fillWidth: true
    TextField {
        id: input
        echoMode: row.obscured ? TextInput.Password : TextInput.Normal
        onTextEdited: row.edited(text)
        onAccepted: row.accepted()
        Layout.fillWidth: true
    }
    ToolButton {
        text: row.obscured ? "👁" : "🙈"
        onClicked: row.toggled()
    }
}
