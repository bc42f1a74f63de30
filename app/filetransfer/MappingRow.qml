import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// One field-number row: the switch, the label (and its note), an arrow and the number.
RowLayout {
    id: row
    property string label
    property string note
    property string field
    property bool checked
    signal toggled(bool enabled)
    signal edited(string field)
    Layout.fillWidth: true

    CheckBox {
        objectName: "mappingCheck:" + row.label
        checked: row.checked
        onToggled: row.toggled(checked)
    }
    Label {
        text: row.label + (row.note !== "" ? " <i>(" + row.note + ")</i>" : "")
        textFormat: Text.StyledText
        elide: Text.ElideRight
        opacity: row.checked ? 1 : 0.45
        Layout.fillWidth: true
    }
    AppIcon {
        name: "arrow_forward"
        size: 18
        opacity: row.checked ? 1 : 0.45
    }
    TextField {
        objectName: "mappingField:" + row.label
        enabled: row.checked
        text: row.field
        font.family: "monospace"
        horizontalAlignment: TextInput.AlignHCenter
        Layout.preferredWidth: 90
        onTextEdited: row.edited(text)
    }
}
