import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// The report e-mail to the patient: the last report of this patient with its password, the
// patient's address, the doctor's name with earlier names to choose from, and the patient's
// consent. Sending needs the consent and a valid address; Enter in a field sends when it may.
Dialog {
    id: dialog
    required property var dialogState

    objectName: "reportEmailDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 32 : 400, 400)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: qsTr("report.emailDialogTitle")

    onOpened: emailField.forceActiveFocus()
    onClosed: if (dialogState.opened)
        dialogState.cancel()

    Connections {
        target: dialog.dialogState
        function onOpenChanged() {
            if (dialog.dialogState.opened)
                dialog.open();
            else
                dialog.close();
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacingWide

        Rectangle {
            objectName: "lastReportBox"
            visible: dialog.dialogState.hasLastSent
            Layout.fillWidth: true
            implicitHeight: lastReport.implicitHeight + 24
            radius: 8
            color: Theme.blueTint150
            border.color: Theme.blueTint330

            ColumnLayout {
                id: lastReport
                anchors.fill: parent
                anchors.margins: 12
                spacing: Theme.spacingTight
                RowLayout {
                    spacing: Theme.spacing
                    AppIcon {
                        name: "mark_email_read"
                        size: 20
                        color: Theme.primary
                    }
                    Label {
                        text: qsTr("report.alreadySentTitle")
                        font.bold: true
                    }
                }
                Label {
                    objectName: "lastReportEmail"
                    visible: dialog.dialogState.lastSentEmail.length > 0
                    text: I18n.withParams(qsTr("report.alreadySentTo"), {
                            "email": dialog.dialogState.lastSentEmail
                        })
                    Layout.fillWidth: true
                    wrapMode: Text.WrapAnywhere
                }
                Label {
                    objectName: "lastReportTime"
                    visible: dialog.dialogState.lastSentTime.length > 0
                    text: I18n.withParams(qsTr("report.alreadySentOn"), {
                            "date": dialog.dialogState.lastSentTime
                        })
                }
                Label {
                    text: qsTr("report.passwordLabel")
                    topPadding: 4
                }
                TextEdit {
                    objectName: "lastReportPassword"
                    text: dialog.dialogState.lastPassword
                    readOnly: true
                    selectByMouse: true
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: 22
                    font.bold: true
                    font.letterSpacing: 4
                }
            }
        }

        Label {
            text: qsTr("report.emailLabel")
            font.pixelSize: Theme.textSizeSmall
            color: Theme.grey700
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing
            AppIcon {
                name: "email"
                size: 20
                color: Theme.grey700
            }
            TextField {
                id: emailField
                objectName: "reportEmailField"
                Layout.fillWidth: true
                text: dialog.dialogState.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                Accessible.name: qsTr("report.emailLabel")
                onTextEdited: dialog.dialogState.email = text
                onAccepted: dialog.dialogState.send()
            }
        }
        Label {
            objectName: "reportEmailError"
            visible: dialog.dialogState.emailInvalid
            text: qsTr("report.invalidEmail")
            color: Theme.error
            font.pixelSize: Theme.textSizeSmall
            Layout.fillWidth: true
            wrapMode: Text.Wrap
        }

        Label {
            text: qsTr("report.doctorNameLabel")
            font.pixelSize: Theme.textSizeSmall
            color: Theme.grey700
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing
            AppIcon {
                name: "person"
                size: 20
                color: Theme.grey700
            }
            TextField {
                objectName: "reportDoctorField"
                Layout.fillWidth: true
                text: dialog.dialogState.doctorName
                placeholderText: qsTr("report.doctorNameHint")
                Accessible.name: qsTr("report.doctorNameLabel")
                onTextEdited: dialog.dialogState.doctorName = text
                onAccepted: dialog.dialogState.send()
            }
            IconButton {
                objectName: "doctorNameHistory"
                visible: dialog.dialogState.doctorNames.length > 0
                iconName: "history"
                toolTipText: qsTr("report.doctorNameLabel")
                onClicked: historyMenu.open()

                Menu {
                    id: historyMenu
                    objectName: "doctorNameMenu"
                    y: parent.height
                    Instantiator {
                        model: dialog.dialogState.doctorNames
                        delegate: MenuItem {
                            required property string modelData
                            required property int index
                            objectName: "doctorName:" + index
                            text: modelData
                            onTriggered: dialog.dialogState.doctorName = modelData
                        }
                        onObjectAdded: (index, object) => historyMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => historyMenu.removeItem(object)
                    }
                }
            }
        }

        RowLayout {
            objectName: "reportConsentRow"
            Layout.fillWidth: true
            spacing: Theme.spacingTight
            CheckBox {
                objectName: "reportConsent"
                checked: dialog.dialogState.consent
                onToggled: dialog.dialogState.consent = checked
                Accessible.name: qsTr("report.consentCheckbox")
            }
            Label {
                text: qsTr("report.consentCheckbox")
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                TapHandler {
                    onTapped: dialog.dialogState.consent = !dialog.dialogState.consent
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "reportCancel"
            flat: true
            text: qsTr("common.cancel")
            onClicked: dialog.dialogState.cancel()
        }
        Button {
            id: sendButton
            objectName: "reportSend"
            enabled: dialog.dialogState.canSend
            highlighted: true
            contentItem: Row {
                spacing: 6
                AppIcon {
                    name: "send"
                    size: 18
                    color: sendButton.enabled ? "white" : Theme.grey500
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: qsTr(dialog.dialogState.hasLastSent ? "report.sendAgainButton" : "report.sendButton")
                    color: sendButton.enabled ? "white" : Theme.grey500
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: dialog.dialogState.send()
        }
    }
}
