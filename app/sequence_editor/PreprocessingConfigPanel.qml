import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The transformation of one action: enable, type, the type's fields, its checks and a preview
// of the transformed sample. `panel` is the editor's PreprocessingPanelState.
ColumnLayout {
    id: root
    property var panel
    readonly property color errorColor: Theme.error
    readonly property color warningColor: Theme.warning
    readonly property color normalAccent: Material.accent
    readonly property bool typeChosen: panel.enabled && panel.transformationType.length > 0
    readonly property bool showFields: typeChosen && panel.compatibilityError.length === 0
    readonly property bool fieldInError: panel.validationError.length > 0

    objectName: "preprocessingPanel"
    spacing: Theme.spacing
    Layout.fillWidth: true

    component Box: Rectangle {
        property alias text: boxLabel.text
        property color tone
        radius: 4
        color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
        border.color: tone
        implicitHeight: boxLabel.implicitHeight + 16
        Layout.fillWidth: true
        Label {
            id: boxLabel
            anchors.fill: parent
            anchors.margins: 8
            color: parent.tone
            wrapMode: Text.Wrap
        }
    }
    component Hint: Label {
        font.pixelSize: Theme.textSizeSmall
        color: Material.hintTextColor
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    component FieldLabel: Label {
        font.weight: Font.Medium
    }

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: "Preprocessing Configuration"
            font.pixelSize: Theme.textSizeSubtitle
            font.weight: Font.Bold
            Layout.fillWidth: true
        }
        CheckBox {
            objectName: "preprocessingEnable"
            text: "Enable"
            checked: root.panel.enabled
            onToggled: root.panel.enabled = checked
        }
    }
    Hint {
        text: "Configure data transformations to be applied during sequence building."
    }

    FieldLabel {
        visible: root.panel.enabled
        text: "Transformation Type"
    }
    ComboBox {
        id: typeBox
        objectName: "preprocessingType"
        visible: root.panel.enabled
        textRole: "text"
        valueRole: "value"
        model: [{
                "text": "Newline Replacement",
                "value": "newline_replacement"
            }, {
                "text": "Join JSON Keys",
                "value": "join_json_keys"
            }]
        currentIndex: indexOfValue(root.panel.transformationType)
        onActivated: index => root.panel.transformationType = valueAt(index)
        Accessible.name: "Transformation Type"
        Layout.fillWidth: true
    }
    FieldError {
        objectName: "preprocessingTypeError"
        key: root.panel.typeFieldError
    }

    Box {
        objectName: "preprocessingCompatibilityError"
        visible: root.typeChosen && !root.showFields
        tone: root.errorColor
        text: root.panel.compatibilityError
    }

    // Newline replacement.
    ColumnLayout {
        visible: root.showFields && root.panel.transformationType === "newline_replacement"
        spacing: Theme.spacingTight
        Layout.fillWidth: true
        FieldLabel {
            text: "Replacement Text"
        }
        TextField {
            objectName: "preprocessingReplacement"
            placeholderText: "Enter text to replace newlines with (e.g., \" \")"
            text: root.panel.replacementText
            onTextEdited: root.panel.replacementText = text
            Material.accent: root.fieldInError ? root.errorColor : root.normalAccent
            Layout.fillWidth: true
        }
        Hint {
            text: "This will replace all newline characters (\\n) with the specified text."
        }
    }

    // Joining of JSON keys.
    ColumnLayout {
        visible: root.showFields && root.panel.transformationType === "join_json_keys"
        spacing: Theme.spacingTight
        Layout.fillWidth: true
        FieldLabel {
            text: "Prefix (optional)"
        }
        TextField {
            objectName: "preprocessingPrefix"
            placeholderText: "Text inserted before the joined output (e.g., \"L : \")"
            text: root.panel.prefix
            onTextEdited: root.panel.prefix = text
            Layout.fillWidth: true
        }
        FieldLabel {
            text: "Delimiter"
        }
        TextField {
            objectName: "preprocessingDelimiter"
            placeholderText: "Enter delimiter to join keys with (e.g., \", \")"
            text: root.panel.delimiter
            onTextEdited: root.panel.delimiter = text
            Material.accent: root.fieldInError ? root.errorColor : root.normalAccent
            Layout.fillWidth: true
        }
        Hint {
            text: "Extracts JSON keys from valid JSON or placeholders (e.g., {icd}) that resolve to JSON."
        }
        Hint {
            objectName: "preprocessingEmptyDelimiterNote"
            visible: root.panel.delimiter.length === 0
            text: "Note: Empty delimiter will join keys without separation."
            color: root.warningColor
        }
        FieldLabel {
            text: "Suffix (optional)"
        }
        TextField {
            objectName: "preprocessingSuffix"
            placeholderText: "Text appended after the joined output (e.g., \" (codes)\")"
            text: root.panel.suffix
            onTextEdited: root.panel.suffix = text
            Layout.fillWidth: true
        }
        FieldLabel {
            text: "ICD suffix handling"
        }
        ComboBox {
            objectName: "preprocessingIcdSuffix"
            textRole: "text"
            valueRole: "value"
            model: [{
                    "text": "None",
                    "value": "none"
                }, {
                    "text": "Add + before G/Z/V/A",
                    "value": "addPlus"
                }, {
                    "text": "Strip trailing G/Z/V/A",
                    "value": "strip"
                }]
            currentIndex: indexOfValue(root.panel.icdSuffixMode)
            onActivated: index => root.panel.icdSuffixMode = valueAt(index)
            Accessible.name: "ICD suffix handling"
            Layout.fillWidth: true
        }
        Hint {
            text: "Applied to each code after JSON keys are extracted, before joining."
        }
    }

    Box {
        objectName: "preprocessingValidationError"
        visible: root.showFields && root.fieldInError
        tone: root.errorColor
        text: root.panel.validationError
    }
    Box {
        objectName: "preprocessingWarning"
        visible: root.showFields && !root.fieldInError && root.panel.warning.length > 0
        tone: root.warningColor
        text: root.panel.warning
    }

    ColumnLayout {
        objectName: "preprocessingPreview"
        visible: root.panel.previewShown
        spacing: Theme.spacingTight
        Layout.fillWidth: true
        Label {
            text: "Preview"
            font.weight: Font.Bold
            color: root.panel.warning.length > 0 ? root.warningColor : Material.foreground
        }
        Rectangle {
            color: Theme.neutral100
            radius: 4
            border.color: Theme.neutral300
            implicitHeight: previewLabel.implicitHeight + 16
            Layout.fillWidth: true
            Label {
                id: previewLabel
                objectName: "preprocessingPreviewText"
                anchors.fill: parent
                anchors.margins: 8
                text: root.panel.previewText
                font.family: "monospace"
                wrapMode: Text.WrapAnywhere
            }
        }
    }
}
