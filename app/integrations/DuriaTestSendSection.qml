import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// A test casefile for the ticked topics of one patient; asks before writing.
ColumnLayout {
    id: root
    required property var testSend
    spacing: Theme.spacing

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
        destructive: false
        onConfirmed: root.testSend.confirmSend()
    }

    RowLayout {
        AppIcon {
            name: "fact_check"
        }
        Label {
            text: "Test Send"
            font.weight: Font.Medium
        }
    }
    Label {
        text: "Search a Duria test patient and send mock documentation through the real casefile path. Save the settings once; the app auto-logs-in from stored credentials. This writes real casefile entries into the checked-off topics below."
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    BusyIndicator {
        visible: root.testSend.loading
        running: visible
    }
    Label {
        visible: !root.testSend.loading && root.testSend.topicRows.length === 0
        text: "No category is mapped to a topic yet. Use \"Fetch Topics\" and the category mapping above first."
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    RowLayout {
        visible: root.testSend.topicRows.length > 0
        Layout.fillWidth: true
        Label {
            text: "Topics to send"
            Layout.fillWidth: true
        }
        Button {
            flat: true
            text: root.testSend.allTicked ? "Clear all" : "Select all"
            onClicked: root.testSend.toggleAll()
        }
    }
    Repeater {
        model: root.testSend.topicRows
        delegate: CheckBox {
            required property var modelData
            text: modelData.label
            checked: modelData.checked
            onToggled: root.testSend.toggleTopic(modelData.key, checked)
        }
    }
    RowLayout {
        Layout.fillWidth: true
        TextField {
            objectName: "duriaSearchLastName"
            placeholderText: "Last name"
            text: root.testSend.lastName
            onTextEdited: root.testSend.lastName = text
            onAccepted: root.testSend.search()
            Layout.fillWidth: true
        }
        TextField {
            placeholderText: "First name"
            text: root.testSend.firstName
            onTextEdited: root.testSend.firstName = text
            onAccepted: root.testSend.search()
            Layout.fillWidth: true
        }
        Button {
            text: "Search"
            enabled: !root.testSend.searching
            onClicked: root.testSend.search()
        }
    }
    Repeater {
        model: root.testSend.hits
        delegate: ItemDelegate {
            required property var modelData
            Layout.fillWidth: true
            onClicked: root.testSend.patientId = modelData.patientId
            contentItem: RowLayout {
                AppIcon {
                    name: "person"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Label {
                        text: modelData.name
                    }
                    Label {
                        text: modelData.subtitle
                        font.pixelSize: Theme.textSizeSmall
                        color: Material.hintTextColor
                    }
                }
                AppIcon {
                    name: modelData.patientId === root.testSend.patientId.trim() ? "check_circle" : "arrow_forward"
                    color: modelData.patientId === root.testSend.patientId.trim() ? Material.accent : Material.foreground
                }
            }
        }
    }
    TextField {
        objectName: "duriaTestPatientId"
        placeholderText: "patient_id (e.g. 7)"
        text: root.testSend.patientId
        onTextEdited: root.testSend.patientId = text
        Layout.fillWidth: true
    }
    TextArea {
        placeholderText: "Test text"
        text: root.testSend.text
        onTextChanged: if (text !== root.testSend.text)
            root.testSend.text = text
        wrapMode: TextEdit.Wrap
        Layout.fillWidth: true
        Layout.maximumHeight: 64
    }
    Button {
        objectName: "duriaTestSend"
        text: "Test Send"
        enabled: !root.testSend.sending
        onClicked: root.testSend.requestSend()
    }
    ColumnLayout {
        visible: root.testSend.resultKind !== ""
        Layout.fillWidth: true
        RowLayout {
            AppIcon {
                name: root.testSend.resultKind === "success" ? "check_circle" : root.testSend.resultKind === "partial" ? "warning" : "info"
                color: root.testSend.resultKind === "success" ? Theme.success : root.testSend.resultKind === "partial" ? Material.color(Material.Orange) : Material.hintTextColor
            }
            Label {
                objectName: "duriaResultHeadline"
                text: root.testSend.resultHeadline
            }
        }
        Label {
            visible: root.testSend.resultOk !== ""
            text: root.testSend.resultOk
        }
        Repeater {
            model: root.testSend.resultFailures
            delegate: TextEdit {
                required property string modelData
                text: modelData
                readOnly: true
                selectByMouse: true
                color: Material.color(Material.Red)
            }
        }
    }
    RowLayout {
        visible: root.testSend.lastError !== ""
        Layout.fillWidth: true
        AppIcon {
            name: "error_outline"
            color: Material.color(Material.Red)
        }
        TextEdit {
            text: root.testSend.lastError
            readOnly: true
            selectByMouse: true
            wrapMode: Text.Wrap
            color: Material.color(Material.Red)
            Layout.fillWidth: true
        }
    }
}
