import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One rule, read-only: its context (when it has one), its condition, and the diagnosis it adds.
ColumnLayout {
    required property var rule
    spacing: 2
    Layout.fillWidth: true

    Label {
        visible: rule.context !== ""
        text: rule.context
        font.italic: true
        color: Material.hintTextColor
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        textFormat: Text.StyledText
        // The texts are the user's and the backend's: escaped before they are styled.
        text: escaped(rule.condition) + "  →  <b>" + escaped(rule.icd) + "</b>" + (rule.description !== "" ? "  " + escaped(rule.description) : "")
        wrapMode: Text.Wrap
        Layout.fillWidth: true

        function escaped(value) {
            return value.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
        }
    }
}
