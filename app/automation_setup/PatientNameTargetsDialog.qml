import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// "Configure Patient Name Targets": the chosen targets in reading order, the ones to add, and
// the text put between their texts.
Dialog {
    id: dialog
    required property var dialogState

    objectName: "patientNameTargetsDialog"
    title: "Configure Patient Name Targets"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 520, 520)
    closePolicy: Popup.CloseOnEscape
    onOpened: concatenationField.forceActiveFocus()
    onClosed: dialogState.dismiss()

    component TargetRow: RowLayout {
        id: targetRow
        required property var target
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                text: targetRow.target.name
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: "ID: " + targetRow.target.id
                color: Theme.grey700
                font.pixelSize: Theme.textSizeSmall
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        Label {
            visible: dialog.dialogState.selected.length > 0
            text: "Selected targets (reorder with the arrows):"
        }
        ListView {
            objectName: "selectedTargets"
            visible: dialog.dialogState.selected.length > 0
            clip: true
            model: dialog.dialogState.selected
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 150)
            delegate: RowLayout {
                required property var modelData
                required property int index
                width: ListView.view.width
                TargetRow {
                    target: modelData
                    Layout.fillWidth: true
                }
                IconButton {
                    objectName: "moveUp:" + modelData.id
                    iconName: "keyboard_arrow_up"
                    toolTipText: "Move up"
                    enabled: index > 0
                    onClicked: dialog.dialogState.move(index, index - 1)
                }
                IconButton {
                    objectName: "moveDown:" + modelData.id
                    iconName: "keyboard_arrow_down"
                    toolTipText: "Move down"
                    enabled: index < dialog.dialogState.selected.length - 1
                    onClicked: dialog.dialogState.move(index, index + 1)
                }
                IconButton {
                    objectName: "removeTarget:" + modelData.id
                    iconName: "close"
                    toolTipText: "Remove"
                    onClicked: dialog.dialogState.remove(modelData.id)
                }
            }
        }

        Label {
            text: "Available targets to add:"
        }
        ListView {
            objectName: "availableTargets"
            clip: true
            model: dialog.dialogState.available
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 150)
            delegate: RowLayout {
                required property var modelData
                width: ListView.view.width
                TargetRow {
                    target: modelData
                    Layout.fillWidth: true
                }
                IconButton {
                    objectName: "addTarget:" + modelData.id
                    iconName: "add"
                    toolTipText: "Add"
                    onClicked: dialog.dialogState.add(modelData.id)
                }
            }
        }

        Label {
            text: "Concatenation string:"
        }
        TextField {
            id: concatenationField
            objectName: "concatenationField"
            text: dialog.dialogState.concatenation
            placeholderText: "e.g., \" \" (space), \", \" (comma space)"
            Layout.fillWidth: true
            onTextEdited: dialog.dialogState.concatenation = text
            onAccepted: if (dialog.dialogState.canSave)
                dialog.dialogState.save()
        }
        Label {
            text: "Examples: \" \" for \"John Doe\", \", \" for \"Doe, John\""
            color: Theme.grey700
            font.pixelSize: Theme.textSizeSmall
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "patientNameCancel"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "patientNameSave"
            text: "Save Configuration"
            highlighted: true
            enabled: dialog.dialogState.canSave
            onClicked: dialog.dialogState.save()
        }
    }

    Connections {
        target: dialog.dialogState
        function onClosed() {
            dialog.close();
        }
    }
}
