import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One parameter input of the action editor: the key drop-down, a digits-only number field or
// a text field (with the placeholder menu where the text may carry placeholders). `field` is
// one entry of the editor's `parameterFields`.
ColumnLayout {
    id: input
    property var editor
    property var field
    // Enter in a one-line field saves, as the primary button would.
    signal submitRequested
    readonly property string key: field.key
    // Text and number checks show once the user has typed.
    property bool touched: false

    spacing: Theme.spacingTight
    Layout.fillWidth: true

    Label {
        text: input.field.label
        font.weight: Font.Medium
    }

    ComboBox {
        id: keyBox
        objectName: "keyInput"
        visible: input.field.kind === "key"
        // The state may go before its dialog has let go of it.
        model: input.editor ? input.editor.keyLabels : []
        currentIndex: input.editor ? (input.editor.revision, input.editor.keyIndex()) : -1
        onActivated: index => input.editor.chooseKeyIndex(index)
        Accessible.name: "Key"
        Layout.fillWidth: true
    }

    RowLayout {
        visible: input.field.kind === "number"
        Layout.fillWidth: true
        TextField {
            id: numberField
            objectName: "numberInput_" + input.key
            validator: RegularExpressionValidator {
                regularExpression: /[0-9]*/
            }
            inputMethodHints: Qt.ImhDigitsOnly
            Component.onCompleted: text = input.editor.numberTextOf(input.key)
            onTextEdited: {
                input.touched = true;
                input.editor.setNumberText(input.key, text);
            }
            onAccepted: input.submitRequested()
            Layout.fillWidth: true
        }
        Label {
            visible: input.field.suffix.length > 0
            text: input.field.suffix
            color: Material.hintTextColor
        }
    }

    RowLayout {
        visible: input.field.kind === "text"
        Layout.fillWidth: true
        Loader {
            id: textLoader
            sourceComponent: input.field.kind !== "text" ? null : input.field.multiLine ? areaComponent : lineComponent
            Layout.fillWidth: true
            Layout.preferredHeight: item ? item.implicitHeight : 0 // qmllint disable type
        }
        PlaceholderInsertMenu {
            visible: input.field.placeholderMenu
            field: textLoader.item // qmllint disable type
            Layout.alignment: Qt.AlignTop
        }
    }
    Label {
        visible: input.field.kind === "text" && input.field.placeholderMenu
        text: "Tip: Use the + button to insert mock data placeholders"
        font.pixelSize: Theme.textSizeSmall
        color: Material.hintTextColor
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    FieldError {
        objectName: "fieldError_" + input.key
        key: {
            if (!input.editor)
                return "";
            input.editor.revision;
            if (input.field.kind === "key")
                return input.editor.fieldError(input.key);
            if (!input.touched)
                return "";
            return input.editor.fieldError(input.key, numberField.text);
        }
    }

    Component {
        id: lineComponent
        TextField {
            objectName: "textInput_" + input.key
            persistentSelection: true
            Component.onCompleted: text = input.editor.textOf(input.key)
            onTextChanged: input.storeText(text)
            onActiveFocusChanged: if (activeFocus)
                input.editor.textFieldFocused()
            onAccepted: input.submitRequested()
        }
    }
    Component {
        id: areaComponent
        TextArea {
            objectName: "textInput_" + input.key
            persistentSelection: true
            wrapMode: TextEdit.Wrap
            // Three lines high, growing with the text.
            implicitHeight: Math.max(contentHeight, 3 * font.pixelSize * 1.4) + topPadding + bottomPadding
            Component.onCompleted: text = input.editor.textOf(input.key)
            onTextChanged: input.storeText(text)
            onActiveFocusChanged: if (activeFocus)
                input.editor.textFieldFocused()
        }
    }

    function storeText(text) {
        if (text !== editor.textOf(key))
            touched = true;
        editor.setText(key, text);
    }
    // The field that takes the focus first.
    function focusInput() {
        if (field.kind === "key")
            keyBox.forceActiveFocus();
        else if (field.kind === "number")
            numberField.forceActiveFocus();
        else if (textLoader.item)
            textLoader.item.forceActiveFocus();
    }
}
