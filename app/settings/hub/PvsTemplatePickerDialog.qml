import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// The ready-made configurations of practice systems: one row per template; a tap asks for
// confirmation (what it replaces, the mode it switches to, the folders and addresses it
// repoints) and applies it. A failure keeps the list open with its error line.
Dialog {
    id: dialog
    required property var dialogState
    readonly property var confirmation: dialogState.confirmation
    readonly property bool confirming: confirmation.name !== undefined

    objectName: "pvsTemplatePicker"
    title: qsTr("pvsTemplate.pickerTitle")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 488, 488)
    closePolicy: dialogState.busy && !confirming ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: cancelButton.forceActiveFocus()
    onClosed: dialogState.dismiss()

    Connections {
        target: dialog.dialogState
        function onClosed() {
            dialog.close();
        }
        function onConfirmationChanged() {
            if (dialog.confirming)
                confirmDialog.open();
            else
                confirmDialog.close();
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        BusyIndicator {
            objectName: "pvsTemplateLoading"
            visible: dialog.dialogState.busy && !dialog.confirming
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 100
        }
        Label {
            objectName: "pvsTemplateEmpty"
            visible: !dialog.dialogState.busy && templates.count === 0
            text: qsTr("pvsTemplate.empty")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ColumnLayout {
            visible: (!dialog.dialogState.busy || dialog.confirming) && templates.count > 0
            spacing: Theme.spacing
            Layout.fillWidth: true
            Label {
                text: qsTr("pvsTemplate.pickerIntro")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            ErrorLine {
                objectName: "pvsTemplateError"
                text: dialog.dialogState.errorText.length > 0 ? qsTr(dialog.dialogState.errorText) : ""
            }
            ScrollView {
                id: scroller
                clip: true
                contentWidth: availableWidth
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(400, column.implicitHeight)
                ColumnLayout {
                    id: column
                    width: scroller.availableWidth
                    spacing: 2
                    Repeater {
                        id: templates
                        model: dialog.dialogState.presets
                        ItemDelegate {
                            required property var modelData
                            required property int index
                            objectName: "pvsTemplate:" + modelData.displayName
                            Layout.fillWidth: true
                            focusPolicy: Qt.StrongFocus
                            Keys.onReturnPressed: clicked()
                            Keys.onEnterPressed: clicked()
                            onClicked: dialog.dialogState.choose(index)
                            contentItem: RowLayout {
                                spacing: Theme.spacingWide
                                AppIcon {
                                    name: "settings_suggest"
                                    color: Theme.primary
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Layout.fillWidth: true
                                    Label {
                                        text: modelData.displayName
                                        font.weight: Font.Medium
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                    Label {
                                        visible: !!modelData.description
                                        text: modelData.description || ""
                                        font.pixelSize: Theme.textSizeSmall
                                        color: Theme.grey700
                                        wrapMode: Text.Wrap
                                        Layout.fillWidth: true
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            id: cancelButton
            objectName: "pvsTemplateCancel"
            flat: true
            enabled: !dialog.dialogState.busy
            text: qsTr("common.cancel")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
    }

    // The confirmation before a template replaces this device's configuration.
    Dialog {
        id: confirmDialog
        objectName: "pvsTemplateConfirm"
        title: qsTr("pvsTemplate.confirmTitle")
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 468, 468)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        property bool accepted: false
        onAboutToShow: {
            accepted = false;
            plainHttpAllowed.checked = false;
        }
        onOpened: confirmAccept.forceActiveFocus()
        onClosed: if (dialog.confirming)
            dialog.dialogState.answerConfirmation(accepted, plainHttpAllowed.checked)

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacing
            Label {
                objectName: "pvsTemplateConfirmBody"
                text: I18n.withParams(qsTr("pvsTemplate.confirmBody"), {
                        "name": dialog.confirmation.name || ""
                    })
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "pvsTemplateSwitchesMode"
                visible: !!dialog.confirmation.modeTitleKey
                text: visible ? I18n.withParams(qsTr("configProposal.switchesMode"), {
                        "mode": qsTr(dialog.confirmation.modeTitleKey)
                    }) : ""
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "pvsTemplateNativeCaveat"
                visible: !!dialog.confirmation.nativeCaveat
                text: qsTr("pvsTemplate.nativeCaveat")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: dialog.confirmation.changes || []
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
            // A casefile address in plain HTTP to another computer: the casefile card's
            // warning, and the template's plain HTTP only when ticked here.
            ColumnLayout {
                objectName: "pvsTemplatePlainHttp"
                visible: !!dialog.confirmation.plainHttpAddress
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
                        objectName: "pvsTemplatePlainHttpAddress"
                        text: I18n.withParams(qsTr("configProposal.plainHttpAddress"), {
                                "address": dialog.confirmation.plainHttpAddress || ""
                            })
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
                    id: plainHttpAllowed
                    objectName: "pvsTemplatePlainHttpAllowed"
                    text: qsTr("api.config.duriaInsecureLabel")
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "pvsTemplateConfirmCancel"
                flat: true
                text: qsTr("common.cancel")
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: confirmDialog.close()
            }
            Button {
                id: confirmAccept
                objectName: "pvsTemplateConfirmAccept"
                highlighted: true
                text: qsTr("configProposal.accept")
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    confirmDialog.accepted = true;
                    confirmDialog.close();
                }
            }
        }
    }
}
