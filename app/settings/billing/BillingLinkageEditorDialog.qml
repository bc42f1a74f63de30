import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The rules of one billing linkage: switch it off, edit, add and remove rules, or return it to
// the defaults. Nothing is sent from here: the result goes to the screen.
Dialog {
    id: dialog
    property var editor: null

    objectName: "billingEditorDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 640, 640)
    height: Math.min(Overlay.overlay ? Overlay.overlay.height - 48 : 640, implicitHeight)
    closePolicy: Popup.CloseOnEscape
    title: editor ? editor.title : ""

    function openFor(newEditor) {
        editor = newEditor;
        open();
    }

    onOpened: enableSwitch.forceActiveFocus()
    onRejected: if (editor)
        editor.cancel()
    onClosed: editor = null

    Connections {
        target: dialog.editor
        function onFinished() {
            dialog.editor = null;
            dialog.close();
        }
    }

    contentItem: ScrollView {
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 10

            Label {
                text: qsTr("billingLinkages.editorSubtitle")
                color: Material.hintTextColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Switch {
                id: enableSwitch
                objectName: "billingEditorEnabled"
                text: qsTr("billingLinkages.editorEnableLabel")
                checked: dialog.editor ? dialog.editor.linkageEnabled : true
                onToggled: dialog.editor.linkageEnabled = checked
            }
            Label {
                text: qsTr("billingLinkages.editorEnableHint")
                font.pixelSize: Theme.textSizeSmall
                color: Material.hintTextColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                visible: dialog.editor && !dialog.editor.linkageEnabled
                text: qsTr("billingLinkages.disabledNotice")
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: dialog.editor && dialog.editor.linkageEnabled ? dialog.editor.forms : []
                delegate: ColumnLayout {
                    id: form
                    required property var modelData
                    required property int index
                    spacing: 6
                    Layout.fillWidth: true
                    RowLayout {
                        Label {
                            text: form.modelData.number
                            font.weight: Font.Medium
                            Layout.fillWidth: true
                        }
                        IconButton {
                            objectName: "billingRuleRemove" + form.index
                            iconName: "delete"
                            toolTipText: qsTr("billingLinkages.editorRemoveRule")
                            onClicked: dialog.editor.removeRule(form.index)
                        }
                    }
                    Label {
                        visible: form.modelData.contextNote !== ""
                        text: form.modelData.contextNote
                        font.italic: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    TextField {
                        objectName: "billingRulePrefixes" + form.index
                        placeholderText: qsTr("billingLinkages.fieldPrefixes")
                        text: form.modelData.prefixes
                        onTextEdited: dialog.editor.setText(form.index, "prefixes", text)
                        onAccepted: dialog.editor.submit()
                        Layout.fillWidth: true
                    }
                    Label {
                        text: qsTr("billingLinkages.prefixesHelp")
                        font.pixelSize: Theme.textSizeSmall
                        color: Material.hintTextColor
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: Theme.spacing
                        TextField {
                            objectName: "billingRuleIcd" + form.index
                            placeholderText: qsTr("billingLinkages.fieldIcd")
                            text: form.modelData.icd
                            inputMethodHints: Qt.ImhPreferUppercase
                            onTextEdited: dialog.editor.setText(form.index, "icd", text)
                            onAccepted: dialog.editor.submit()
                            Layout.preferredWidth: 150
                        }
                        TextField {
                            objectName: "billingRuleDescription" + form.index
                            placeholderText: qsTr("billingLinkages.fieldDescription")
                            text: form.modelData.description
                            onTextEdited: dialog.editor.setText(form.index, "description", text)
                            onAccepted: dialog.editor.submit()
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            IconTextButton {
                objectName: "billingRuleAdd"
                visible: dialog.editor && dialog.editor.linkageEnabled
                flat: true
                iconName: "add"
                text: qsTr("billingLinkages.editorAddRule")
                onClicked: dialog.editor.addRule()
            }
            Label {
                objectName: "billingEditorError"
                visible: text !== ""
                text: dialog.editor ? dialog.editor.error : ""
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("billingLinkages.cacheHint")
                font.pixelSize: Theme.textSizeSmall
                color: Material.hintTextColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "billingEditorRevert"
            visible: dialog.editor && dialog.editor.revertible
            flat: true
            text: qsTr("billingLinkages.revertAction")
            onClicked: revertDialog.open()
        }
        Button {
            objectName: "billingEditorCancel"
            flat: true
            text: qsTr("common.cancel")
            onClicked: dialog.reject()
        }
        Button {
            objectName: "billingEditorSave"
            highlighted: true
            text: qsTr("common.save")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.editor.submit()
        }
    }

    Dialog {
        id: revertDialog
        objectName: "billingRevertDialog"
        parent: Overlay.overlay
        modal: true
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 460, 460)
        title: qsTr("billingLinkages.resetTitle")
        closePolicy: Popup.CloseOnEscape
        onOpened: revertConfirm.forceActiveFocus()

        ColumnLayout {
            width: parent.width
            spacing: 10
            Label {
                text: qsTr("billingLinkages.resetBody")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: dialog.editor ? dialog.editor.defaultRules : []
                delegate: BillingRuleCard {
                    required property var modelData
                    rule: modelData
                }
            }
            Label {
                visible: !dialog.editor || dialog.editor.defaultRules.length === 0
                text: qsTr("billingLinkages.resetNoDefaults")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "billingRevertCancel"
                flat: true
                text: qsTr("common.cancel")
                onClicked: revertDialog.close()
            }
            Button {
                id: revertConfirm
                objectName: "billingRevertConfirm"
                highlighted: true
                text: qsTr("billingLinkages.revertAction")
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    revertDialog.close();
                    dialog.editor.confirmRevert();
                }
            }
        }
    }
}
