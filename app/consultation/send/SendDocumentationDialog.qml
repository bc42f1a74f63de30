import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The confirmation of a send to the practice system: the insurance, the patient and the ICD
// codes that go out, and a warning with "send anyway" when the practice system shows another
// patient or none. Enter sends while sending is allowed; a click outside or Escape sends nothing.
Dialog {
    id: dialog
    required property var dialogState
    readonly property bool privatePatient: dialogState.privatePatient

    objectName: "sendDocumentationDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 480, 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: Label {
        text: qsTr("conversation.sendDocumentationTitle")
        font.bold: true
        font.pixelSize: Theme.textSizeHeadline
        padding: 24
        bottomPadding: 8
    }

    onOpened: content.forceActiveFocus()
    onClosed: if (dialogState.opened)
        dialogState.dismiss()

    Connections {
        target: dialog.dialogState
        function onOpenChanged() {
            if (dialog.dialogState.opened)
                dialog.open();
            else
                dialog.close();
        }
    }

    contentItem: ColumnLayout {
        id: content
        spacing: Theme.spacingWide
        focus: true
        Keys.onPressed: event => {
            event.accepted = event.key === Qt.Key_Return && !event.isAutoRepeat && dialog.dialogState.sendAllowed;
            if (event.accepted)
                dialog.dialogState.send();
        }

        Rectangle {
            objectName: "insuranceBadge"
            radius: 12
            color: dialog.privatePatient ? Theme.amberTint90 : Theme.primaryContainer
            implicitWidth: badge.implicitWidth + 20
            implicitHeight: badge.implicitHeight + 8
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: 6
                readonly property color tint: dialog.privatePatient ? Theme.warning : Theme.primary
                AppIcon {
                    name: dialog.privatePatient ? "workspace_premium" : "health_and_safety"
                    size: 18
                    color: badge.tint
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    objectName: "insuranceBadgeText"
                    text: qsTr(dialog.privatePatient ? "conversation.patientTypePrivate" : "conversation.patientTypeGKV")
                    color: badge.tint
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Label {
            text: qsTr("conversation.sendToPVSQuestion")
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }

        Flow {
            Layout.fillWidth: true
            Label {
                text: qsTr("conversation.patientLabel")
            }
            Label {
                objectName: "sendPatientName"
                text: dialog.dialogState.patientName
                font.bold: true
            }
            Label {
                text: qsTr("conversation.withICDCode")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: icd.implicitHeight + 16
            radius: 4
            color: Theme.grey50
            border.color: Theme.grey300
            Label {
                id: icd
                objectName: "sendIcdLine"
                anchors.fill: parent
                anchors.margins: 8
                text: dialog.dialogState.icdLine
                font.family: "DejaVu Sans Mono"
                wrapMode: Text.WrapAnywhere
            }
        }

        Rectangle {
            objectName: "sendWarning"
            visible: dialog.dialogState.showsWarning
            Layout.fillWidth: true
            implicitHeight: warning.implicitHeight + 16
            radius: 4
            color: Theme.orange50
            border.color: Theme.orange600
            RowLayout {
                id: warning
                anchors.fill: parent
                anchors.margins: 8
                spacing: Theme.spacing
                AppIcon {
                    name: "warning"
                    size: 20
                    color: Theme.warning
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    objectName: "sendWarningText"
                    text: dialog.dialogState.warningText
                    color: Theme.warning
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        CheckBox {
            objectName: "sendAnyway"
            visible: dialog.dialogState.showsWarning
            text: qsTr("conversation.sendAnyway")
            checked: dialog.dialogState.sendAnyway
            onToggled: dialog.dialogState.sendAnyway = checked
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "sendCancel"
            flat: true
            text: qsTr("common.cancel")
            onClicked: dialog.dialogState.cancel()
            Keys.onReturnPressed: clicked()
        }
        Button {
            objectName: "sendConfirm"
            text: qsTr("conversation.sendButton")
            // Pressable in both looks: while sending is not allowed a press is only logged.
            readonly property bool allowedLook: dialog.dialogState.sendAllowed
            Material.background: allowedLook ? Theme.liveBlue : Theme.neutral400
            Material.foreground: "white"
            onClicked: dialog.dialogState.send()
            Keys.onReturnPressed: clicked()
        }
    }
}
