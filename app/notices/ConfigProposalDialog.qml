import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// One configuration proposal: what it is, which folders and addresses it changes, apply or
// decline. Closing it any other way leaves it pending for the next start of the home screen.
Dialog {
    id: dialog
    required property var notices
    readonly property var proposal: notices.dialog

    objectName: "configProposalDialog"
    title: qsTr("configProposal.title")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 480, 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: acceptButton.forceActiveFocus()
    onClosed: if (dialog.notices.dialog)
        dialog.notices.abandon()

    Connections {
        target: dialog.notices
        function onDialogChanged() {
            if (dialog.notices.dialog)
                dialog.open();
            else
                dialog.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        Label {
            objectName: "proposalNote"
            text: dialog.notices.note
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "proposalDetails"
            text: dialog.notices.detailLine
            color: Theme.grey700
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("configProposal.replacesLocal")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "proposalSwitchesMode"
            visible: dialog.notices.modeLabelKey.length > 0
            text: I18n.withParams(qsTr("configProposal.switchesMode"), {
                    "mode": qsTr(dialog.notices.modeLabelKey)
                })
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            model: dialog.proposal ? dialog.proposal.destinationChanges : []
            delegate: RowLayout {
                required property var modelData
                spacing: 6
                Layout.fillWidth: true
                Label {
                    text: modelData.setting + ":"
                    font.bold: true
                }
                Label {
                    text: modelData.current
                    elide: Text.ElideMiddle
                    Layout.maximumWidth: 150
                }
                AppIcon {
                    name: "arrow_forward"
                    size: 18
                }
                Label {
                    text: modelData.proposed
                    elide: Text.ElideMiddle
                    Layout.fillWidth: true
                }
            }
        }
        // A casefile address in plain HTTP to another computer: the casefile card's warning,
        // and the proposal's plain HTTP only when ticked here.
        ColumnLayout {
            objectName: "proposalPlainHttp"
            visible: !!dialog.proposal && dialog.proposal.plainHttpAddress.length > 0
            spacing: Theme.spacingTight
            Layout.fillWidth: true
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                AppIcon {
                    name: "warning"
                    color: Material.color(Material.Orange)
                }
                Label {
                    objectName: "proposalPlainHttpAddress"
                    text: dialog.proposal ? I18n.withParams(qsTr("configProposal.plainHttpAddress"), {
                            "address": dialog.proposal.plainHttpAddress
                        }) : ""
                    font.bold: true
                    wrapMode: Text.WrapAnywhere
                    Layout.fillWidth: true
                }
            }
            Label {
                text: qsTr("api.config.duriaInsecureWarning")
                color: Material.color(Material.Orange)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            CheckBox {
                objectName: "proposalPlainHttpAllowed"
                text: qsTr("api.config.duriaInsecureLabel")
                checked: !!dialog.proposal && dialog.proposal.plainHttpAllowed
                enabled: !!dialog.proposal && !dialog.proposal.busy
                onToggled: dialog.proposal.plainHttpAllowed = checked
            }
        }
        ErrorLine {
            objectName: "proposalError"
            text: dialog.proposal && dialog.proposal.errorText.length > 0 ? qsTr(dialog.proposal.errorText) : ""
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "proposalDecline"
            flat: true
            enabled: !!dialog.proposal && !dialog.proposal.busy
            text: qsTr("configProposal.decline")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.notices.decline()
        }
        Button {
            id: acceptButton
            objectName: "proposalAccept"
            readonly property bool busy: !!dialog.proposal && dialog.proposal.busy
            highlighted: true
            enabled: !!dialog.proposal && !busy
            text: qsTr("configProposal.accept")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.notices.accept()
            // While the answer is carried out, a small progress indicator takes the label's place.
            contentItem: Item {
                implicitWidth: acceptLabel.implicitWidth
                implicitHeight: acceptLabel.implicitHeight
                Label {
                    id: acceptLabel
                    anchors.centerIn: parent
                    visible: !acceptButton.busy
                    text: acceptButton.text
                    font: acceptButton.font
                    color: acceptButton.enabled ? "white" : Theme.grey700
                }
                BusyIndicator {
                    objectName: "proposalAcceptBusy"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: acceptButton.busy
                    running: visible
                }
            }
        }
    }
}
