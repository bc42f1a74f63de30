import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Mock documentation through the real bundle road: a dry run describes the bundle, a live send
// writes into the open patient's chart after a confirmation that names the patient.
ColumnLayout {
    id: root
    required property var testSend
    spacing: Theme.spacing

    readonly property color okColor: Theme.success
    readonly property color errorColor: Material.color(Material.Red)

    Connections {
        target: root.testSend
        function onConfirmRequested(question) {
            confirm.message = question;
            confirm.open();
        }
    }

    ConfirmDialog {
        id: confirm
        confirmText: "Test Send"
        destructive: true
        onConfirmed: root.testSend.confirmSend()
    }

    RowLayout {
        AppIcon {
            name: "science"
        }
        Label {
            text: "Test Send"
            font.weight: Font.Medium
        }
    }
    Label {
        text: "Builds mock documentation for the checked categories through the real FHIR bundle path. Dry run (default) only reports the bundle contents. Live mode POSTs the bundle and writes REAL entries into the chart of the patient currently open in T2Med."
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        AppIcon {
            name: root.testSend.contextKind === "valid" ? "check_circle" : "error"
            color: root.testSend.contextKind === "valid" ? root.okColor : root.errorColor
        }
        Label {
            objectName: "fhirTestContext"
            text: root.testSend.contextText
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
    RowLayout {
        visible: root.testSend.contextKind === "valid"
        Layout.fillWidth: true
        IconTextButton {
            objectName: "fhirCheckPatient"
            iconName: "person_search"
            text: "Check patient"
            busy: root.testSend.resolving
            enabled: !root.testSend.resolving
            onClicked: root.testSend.resolvePatient()
        }
        TextEdit {
            objectName: "fhirPatientText"
            visible: root.testSend.patientText !== ""
            text: root.testSend.patientText
            font.weight: Font.DemiBold
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            color: Material.foreground
            Layout.fillWidth: true
        }
    }
    Label {
        visible: root.testSend.categoryRows.length === 0
        text: "No active categories found (are you logged in?)."
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    RowLayout {
        visible: root.testSend.categoryRows.length > 0
        Layout.fillWidth: true
        Label {
            text: "Categories to send"
            Layout.fillWidth: true
        }
        Button {
            flat: true
            text: root.testSend.allTicked ? "Clear all" : "Select all"
            onClicked: root.testSend.toggleAll()
        }
    }
    Repeater {
        model: root.testSend.categoryRows
        delegate: CheckBox {
            required property var modelData
            text: modelData.label
            checked: modelData.checked
            onToggled: root.testSend.toggleCategory(modelData.key, checked)
        }
    }
    TextArea {
        objectName: "fhirTestText"
        placeholderText: "Test text"
        text: root.testSend.text
        onTextChanged: if (text !== root.testSend.text)
            root.testSend.text = text
        wrapMode: TextEdit.Wrap
        Layout.fillWidth: true
        Layout.maximumHeight: 64
        KeyNavigation.priority: KeyNavigation.BeforeItem
        KeyNavigation.tab: dryRunSwitch
    }
    Label {
        text: "icd is sent as a coded test diagnosis (J06.9+G) with this text as its description."
        font.pixelSize: Theme.textSizeSmall
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            Label {
                text: "Dry run (build bundle only, no network)"
            }
            Label {
                text: root.testSend.dryRun ? "Safe: nothing is sent." : "LIVE: the send writes into the open patient's chart!"
                color: root.testSend.dryRun ? Material.hintTextColor : root.errorColor
                font.pixelSize: Theme.textSizeSmall
            }
        }
        Switch {
            id: dryRunSwitch
            objectName: "fhirDryRun"
            checked: root.testSend.dryRun
            onToggled: root.testSend.dryRun = checked
        }
    }
    IconTextButton {
        objectName: "fhirTestSend"
        iconName: root.testSend.dryRun ? "preview" : "send"
        text: root.testSend.dryRun ? "Preview Bundle" : "Test Send (writes to chart!)"
        busy: root.testSend.sending
        enabled: root.testSend.canSend
        highlighted: true
        Material.accent: root.testSend.dryRun ? Material.primary : root.errorColor
        onClicked: root.testSend.requestSend()
    }
    RowLayout {
        visible: root.testSend.resultText !== ""
        Layout.fillWidth: true
        AppIcon {
            name: "check_circle"
            color: root.okColor
        }
        TextEdit {
            objectName: "fhirTestResult"
            text: root.testSend.resultText
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            wrapMode: Text.Wrap
            color: Material.foreground
            Layout.fillWidth: true
        }
        IconButton {
            iconName: "content_copy"
            toolTipText: "Copy"
            onClicked: root.testSend.copyText(root.testSend.resultText)
        }
    }
    RowLayout {
        visible: root.testSend.errorText !== ""
        Layout.fillWidth: true
        AppIcon {
            name: "error"
            color: root.errorColor
        }
        TextEdit {
            objectName: "fhirTestError"
            text: root.testSend.errorText
            readOnly: true
            selectByMouse: true
            activeFocusOnPress: false
            wrapMode: Text.Wrap
            color: root.errorColor
            Layout.fillWidth: true
        }
        IconButton {
            iconName: "content_copy"
            toolTipText: "Copy"
            onClicked: root.testSend.copyText(root.testSend.errorText)
        }
    }
}
