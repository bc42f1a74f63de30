import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Adds one action to an automation sequence or edits one. The opener hands it an
// ActionEditorState (`openFor`); saving emits `actionSaved` with the action's stored JSON and
// the state's index (the state emits `saved` with the SequenceAction at the same time), any
// other way of closing tells the state `cancel`.
ActionEditorDialogFrame {
    id: dialog
    property var editor: null
    signal actionSaved(var action, int index)
    readonly property color warningColor: Theme.warning

    objectName: "actionEditorDialog"
    editing: editor ? editor.editing : false
    valid: editor ? editor.formValid : false

    function openFor(newEditor) {
        editor = newEditor;
        open();
    }

    onOpened: typeBox.forceActiveFocus()
    onSaveRequested: editor.save()
    onRejected: if (editor)
        editor.cancel()

    Connections {
        target: dialog.editor
        function onSavedAsJson(action, index) {
            dialog.actionSaved(action, index);
            dialog.accept();
        }
    }

    component SectionLabel: Label {
        font.weight: Font.Medium
    }
    component Card: Rectangle {
        property alias text: cardLabel.text
        property color tone: Material.hintTextColor
        radius: 4
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
        implicitHeight: cardLabel.implicitHeight + 24
        Layout.fillWidth: true
        Label {
            id: cardLabel
            anchors.fill: parent
            anchors.margins: 12
            color: parent.tone
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
    }

    ColumnLayout {
        spacing: Theme.spacingTight
        Layout.fillWidth: true
        SectionLabel {
            text: "Action Type"
        }
        ComboBox {
            id: typeBox
            objectName: "actionTypeInput"
            model: dialog.editor ? dialog.editor.actionTypeNames : []
            currentIndex: dialog.editor ? dialog.editor.typeIndex : -1
            onActivated: index => dialog.editor.typeIndex = index
            Accessible.name: "Action Type"
            Layout.fillWidth: true
        }
        FieldError {
            objectName: "actionTypeError"
            key: dialog.editor ? (dialog.editor.revision, dialog.editor.fieldError("type")) : ""
        }
    }

    ColumnLayout {
        objectName: "targetSection"
        visible: dialog.editor ? dialog.editor.requiresTarget : false
        spacing: Theme.spacingTight
        Layout.fillWidth: true
        readonly property bool loading: dialog.editor ? dialog.editor.targetsLoading : false
        readonly property bool hasTargets: dialog.editor ? dialog.editor.targetNames.length > 0 : false
        Card {
            objectName: "targetsLoadingCard"
            visible: parent.loading
            text: "Loading targets..."
        }
        SectionLabel {
            visible: !parent.loading && parent.hasTargets
            text: "Target"
        }
        ComboBox {
            id: targetBox
            objectName: "targetInput"
            visible: !parent.loading && parent.hasTargets
            model: dialog.editor ? dialog.editor.targetNames : []
            currentIndex: dialog.editor ? dialog.editor.targetIndex : -1
            onActivated: index => dialog.editor.targetIndex = index
            Accessible.name: "Target"
            Layout.fillWidth: true
        }
        FieldError {
            objectName: "targetError"
            visible: !parent.loading && parent.hasTargets && key.length > 0
            key: dialog.editor ? (dialog.editor.revision, dialog.editor.fieldError("target")) : ""
        }
        Card {
            objectName: "noTargetsCard"
            visible: !parent.loading && !parent.hasTargets
            tone: dialog.warningColor
            text: "No targets available. Please record some targets first."
        }
    }

    Repeater {
        model: dialog.editor ? dialog.editor.parameterFields : []
        delegate: ActionParameterInput {
            editor: dialog.editor
            field: modelData
            onSubmitRequested: if (dialog.valid)
                dialog.saveRequested()
        }
    }

    ColumnLayout {
        spacing: Theme.spacingTight
        Layout.fillWidth: true
        Label {
            text: "Skip Configuration"
            font.pixelSize: Theme.textSizeSubtitle
            font.weight: Font.Bold
        }
        Switch {
            objectName: "skipSwitch"
            text: "Skip if empty"
            checked: dialog.editor ? dialog.editor.skipEnabled : false
            onToggled: dialog.editor.skipEnabled = checked
        }
        Label {
            text: "Skip this action when the specified placeholder is empty"
            font.pixelSize: Theme.textSizeSmall
            color: Material.hintTextColor
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SectionLabel {
            visible: skipField.visible
            text: "Placeholder Expression"
        }
        TextField {
            id: skipField
            objectName: "skipExpressionInput"
            visible: dialog.editor ? dialog.editor.skipEnabled : false
            placeholderText: "e.g., {medication[3]} or {icd[2]}"
            text: dialog.editor ? dialog.editor.skipExpression : ""
            onTextEdited: dialog.editor.skipExpression = text
            onAccepted: if (dialog.valid)
                dialog.saveRequested()
            Layout.fillWidth: true
        }
        Label {
            visible: skipField.visible && skipError.key.length === 0
            text: "Use {placeholder} or {placeholder[index]} format"
            font.pixelSize: Theme.textSizeSmall
            color: Material.hintTextColor
            Layout.fillWidth: true
        }
        FieldError {
            id: skipError
            objectName: "skipExpressionError"
            visible: skipField.visible && key.length > 0
            key: dialog.editor ? dialog.editor.skipExpressionError : ""
        }
    }

    Loader {
        active: dialog.editor !== null
        sourceComponent: PreprocessingConfigPanel {
            panel: dialog.editor.preprocessing
        }
        Layout.fillWidth: true
    }
}
