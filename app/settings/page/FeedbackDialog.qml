import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Feedback about the open patient's consultation for the maker, optionally with the
// documentation as it stands. The consultation screen places it and sets `patientId`.
// Ctrl+Enter sends; the outcome shows at the top of the window, and a failure keeps the text.
Dialog {
    id: dialog
    required property var services
    property string patientId
    readonly property var dialogState: services.createState("FeedbackDialog")

    objectName: "feedbackDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 500, 500)
    closePolicy: dialog.dialogState.sending ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Component.onCompleted: dialog.dialogState.keepWith(dialog)
    onOpened: messageField.forceActiveFocus()

    background: Rectangle {
        radius: 16
        color: "white"
    }

    Binding {
        target: dialog.dialogState
        property: "patientId"
        value: dialog.patientId
    }

    Connections {
        target: dialog.dialogState
        function onSent() {
            messageField.clear();
            dialog.close();
        }
    }

    function submit() {
        dialog.dialogState.submit(messageField.text);
    }

    header: Label {
        text: qsTr("feedback.title")
        font.bold: true
        font.pixelSize: Theme.textSizeHeadline
        color: Theme.primary
        padding: 24
        bottomPadding: 8
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingWide

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: messageMetrics.height * 5 + messageField.topPadding + messageField.bottomPadding
            TextArea {
                id: messageField
                objectName: "feedbackMessage"
                placeholderText: qsTr("feedback.messagePlaceholder")
                wrapMode: TextEdit.Wrap
                enabled: !dialog.dialogState.sending
                background: Rectangle {
                    radius: 8
                    color: "white"
                    border.width: messageField.activeFocus ? 2 : 1
                    border.color: messageField.activeFocus ? Theme.primary : Theme.grey400
                }
                // Tab leaves the field instead of typing a tab character.
                KeyNavigation.priority: KeyNavigation.BeforeItem
                KeyNavigation.tab: includeOutputBox
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                        event.accepted = true;
                        dialog.submit();
                    }
                }
            }
        }
        FontMetrics {
            id: messageMetrics
            font: messageField.font
        }
        CheckBox {
            id: includeOutputBox
            objectName: "feedbackIncludeOutput"
            KeyNavigation.backtab: messageField
            text: qsTr("feedback.includeOutput")
            checked: dialog.dialogState.includeOutput
            enabled: !dialog.dialogState.sending
            leftPadding: 0
            onToggled: dialog.dialogState.includeOutput = checked
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "feedbackCancel"
            flat: true
            enabled: !dialog.dialogState.sending
            text: qsTr("common.cancel")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            id: sendButton
            objectName: "feedbackSubmit"
            enabled: !dialog.dialogState.sending
            highlighted: true
            Material.accent: Theme.primary
            Material.foreground: "white"
            text: qsTr("feedback.submit")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.submit()
            contentItem: Item {
                implicitWidth: Math.max(sendLabel.implicitWidth, 20)
                implicitHeight: sendLabel.implicitHeight
                Label {
                    id: sendLabel
                    anchors.centerIn: parent
                    visible: !dialog.dialogState.sending
                    text: sendButton.text
                    font: sendButton.font
                    color: "white"
                }
                BusyIndicator {
                    objectName: "feedbackSending"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: dialog.dialogState.sending
                    running: visible
                    Material.accent: "white"
                }
            }
        }
    }
}
