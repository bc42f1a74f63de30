import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// How one target is identified: coordinates, window handle, automation id and method, its
// tree path, and a validation run against the practice-system window.
Dialog {
    id: dialog
    property var editor: null
    signal treePathCopied(string text)

    modal: true
    title: editor ? editor.title : ""
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 600, 600)
    height: Math.min(Overlay.overlay ? Overlay.overlay.height - 48 : 700, 700)
    closePolicy: Popup.CloseOnEscape
    onOpened: xField.forceActiveFocus()
    onRejected: if (dialog.editor)
        dialog.editor.cancel()

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            Label {
                text: "Coordinates:"
                font.bold: true
            }
            RowLayout {
                TextField {
                    id: xField
                    objectName: "editX"
                    placeholderText: "X Position"
                    text: dialog.editor ? dialog.editor.xText : ""
                    onTextEdited: dialog.editor.xText = text
                    Layout.fillWidth: true
                }
                TextField {
                    objectName: "editY"
                    placeholderText: "Y Position"
                    text: dialog.editor ? dialog.editor.yText : ""
                    onTextEdited: dialog.editor.yText = text
                    Layout.fillWidth: true
                }
            }
            Label {
                text: "Window Handle:"
                font.bold: true
            }
            TextField {
                objectName: "editHwnd"
                placeholderText: "e.g., 123456789"
                text: dialog.editor ? dialog.editor.hwndText : ""
                onTextEdited: dialog.editor.hwndText = text
                Layout.fillWidth: true
            }
            Label {
                text: "Automation ID:"
                font.bold: true
            }
            TextField {
                objectName: "editAutomationId"
                placeholderText: "UI element identifier"
                text: dialog.editor ? dialog.editor.automationId : ""
                onTextEdited: dialog.editor.automationId = text
                Layout.fillWidth: true
            }
            Label {
                text: "Identification Method:"
                font.bold: true
            }
            Repeater {
                model: [[0, "Method 0 (AutomationId)"], [2, "Method 2 (Coordinates)"], [3, "Method 3 (Tree Path)"]]
                RadioButton {
                    required property var modelData
                    objectName: "editMethod:" + modelData[0]
                    text: modelData[1]
                    checked: !!dialog.editor && dialog.editor.method === modelData[0]
                    onClicked: dialog.editor.method = modelData[0]
                }
            }
            TreePathViewer {
                Layout.fillWidth: true
                treePath: dialog.editor ? dialog.editor.treePath : null
                method: dialog.editor ? dialog.editor.method : 0
                onCopied: text => dialog.treePathCopied(text)
            }
            MenuSeparator {
                Layout.fillWidth: true
            }
            Label {
                text: "Target Validation:"
                font.bold: true
            }
            RowLayout {
                IconTextButton {
                    objectName: "validateTarget"
                    iconName: "fact_check"
                    text: dialog.editor && dialog.editor.validating ? "Validating..." : "Validate Target"
                    busy: !!dialog.editor && dialog.editor.validating
                    enabled: !!dialog.editor && !dialog.editor.validating
                    onClicked: dialog.editor.validate()
                }
                IconTextButton {
                    objectName: "reRecordTarget"
                    iconName: "fiber_manual_record"
                    text: "Re-record"
                    onClicked: dialog.editor.reRecord()
                }
            }
            Frame {
                id: validationResult
                objectName: "validationResult"
                visible: !!dialog.editor && dialog.editor.resultLine !== ""
                Layout.fillWidth: true
                readonly property bool found: !!dialog.editor && dialog.editor.resultLine.indexOf("✅") >= 0
                background: Rectangle {
                    radius: 6
                    color: validationResult.found ? Theme.greenTint100 : Theme.red50
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    Label {
                        text: dialog.editor ? dialog.editor.resultLine : ""
                        font.bold: true
                    }
                    Label {
                        objectName: "validationDetails"
                        text: dialog.editor ? dialog.editor.details : ""
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "editCancel"
            text: "Cancel"
            flat: true
            onClicked: dialog.editor.cancel()
        }
        Button {
            objectName: "editSave"
            text: "Save Changes"
            onClicked: dialog.editor.save()
        }
    }
}
