import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui
import Tirva.SequenceEditor

// Picks whole chains or single actions to repeat, the number of copies, and the texts every
// copy receives instead of the source's.
Dialog {
    id: dialog
    required property var dialogState
    readonly property var state: dialogState

    objectName: "duplicateChainDialog"
    title: "Duplicate Chain"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 560, 560)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: dialogState.dismiss()

    Connections {
        target: dialog.dialogState
        function onClosed() {
            dialog.close();
        }
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacing
        Label {
            text: "Select the actions you want to duplicate as a chain:"
        }
        RowLayout {
            Label {
                text: "Mode:"
            }
            TabBar {
                currentIndex: dialog.state.chainsMode ? 0 : 1
                TabButton {
                    text: "Chains"
                    width: implicitWidth
                    onClicked: dialog.state.chainsMode = true
                }
                TabButton {
                    text: "Individual"
                    width: implicitWidth
                    onClicked: dialog.state.chainsMode = false
                }
            }
        }
        RowLayout {
            CheckBox {
                objectName: "selectAll"
                text: dialog.state.chainsMode ? "Select All Chains" : "Select All Actions"
                checked: dialog.state.allSelected
                onClicked: dialog.state.toggleSelectAll()
            }
            Label {
                text: dialog.state.countText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 220
            clip: true
            ColumnLayout {
                width: dialog.availableWidth - 16
                Repeater {
                    model: dialog.state.chainsMode ? dialog.state.chains : []
                    ColumnLayout {
                        required property var modelData
                        required property int index
                        CheckBox {
                            text: modelData.title
                            checked: modelData.selected
                            onClicked: dialog.state.setChainSelected(index, checked)
                        }
                        Repeater {
                            model: modelData.actions
                            Label {
                                required property var modelData
                                text: "• " + modelData
                                leftPadding: 32
                            }
                        }
                    }
                }
                Repeater {
                    model: dialog.state.chainsMode ? [] : dialog.state.actions
                    ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Rectangle {
                            visible: modelData.separator
                            Layout.fillWidth: true
                            height: 1
                            color: Material.dividerColor
                        }
                        CheckBox {
                            visible: !modelData.separator
                            text: modelData.description + "\nAction " + (modelData.index + 1)
                            checked: modelData.selected
                            onClicked: dialog.state.setActionSelected(modelData.index, checked)
                        }
                    }
                }
            }
        }
        Label {
            text: "Number of Duplicates"
        }
        ComboBox {
            objectName: "copyCount"
            model: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(n => n + " time" + (n > 1 ? "s" : "")) // qmllint disable type
            currentIndex: dialog.state.copyCount - 1
            onActivated: function (index) {
                dialog.state.copyCount = index + 1;
            }
        }
        Label {
            text: "How many times to duplicate the selected actions"
            font.pixelSize: Theme.textSizeSmall
        }
        MenuSeparator {
            visible: editableActions.count > 0
            Layout.fillWidth: true
        }
        RowLayout {
            visible: editableActions.count > 0
            Label {
                text: "Edit Parameters (applied to all duplicates)"
                font.bold: true
            }
            AppIcon {
                name: "info"
                size: 18
                HoverHandler {
                    id: parametersHint
                }
                ToolTip.visible: parametersHint.hovered
                ToolTip.text: "Changes made here will be applied uniformly to all duplicate copies"
            }
        }
        Repeater {
            id: editableActions
            model: dialog.state.actions.filter(a => a.editable)
            ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                Label {
                    text: "Action " + (modelData.index + 1) + ": " + modelData.typeLabel
                    font.bold: true
                }
                RowLayout {
                    visible: modelData.paste
                    Layout.fillWidth: true
                    TextField {
                        id: pasteText
                        Layout.fillWidth: true
                        placeholderText: "Text to paste"
                        persistentSelection: true
                        text: modelData.text
                        onTextEdited: dialog.state.setTextOverride(modelData.index, text)
                    }
                    PlaceholderInsertMenu {
                        field: pasteText
                        toolTipText: "Insert placeholder"
                        onInserted: dialog.state.setTextOverride(modelData.index, pasteText.text)
                    }
                }
                Label {
                    visible: modelData.skip
                    text: "Skip Condition"
                }
                TextField {
                    visible: modelData.skip
                    Layout.fillWidth: true
                    placeholderText: "Skip if empty expression"
                    text: modelData.skipExpression
                    onTextEdited: dialog.state.setSkipOverride(modelData.index, text)
                }
                Label {
                    visible: modelData.skip
                    text: "Use {placeholder} or {placeholder[index]} format"
                    font.pixelSize: Theme.textSizeSmall
                }
            }
        }
        RowLayout {
            visible: dialog.state.validationMessage.length > 0
            AppIcon {
                name: "warning"
                color: Theme.error
                size: 18
            }
            Label {
                objectName: "validationMessage"
                text: dialog.state.validationMessage
                color: Theme.error
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "confirmDuplicate"
            text: "Duplicate Chain"
            enabled: dialog.state.canDuplicate
            onClicked: dialog.state.confirm()
        }
    }
}
