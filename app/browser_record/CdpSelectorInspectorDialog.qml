import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Opened from a mapping entry: a long selector is unreadable on one line, so it is shown whole
// (selectable for copying) and step by step, one level further in per step, under the field's texts.
Dialog {
    id: dialog
    property var fieldEntry: ({
            "selector": "",
            "details": [],
            "selectorSteps": []
        })
    signal copyRequested(string selector)

    objectName: "selectorInspector"
    title: "CSS Selector Details"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(640, parent ? parent.width * 0.9 : 640)
    height: Math.min(implicitHeight, parent ? parent.height * 0.85 : 600)

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacing
            Repeater {
                model: dialog.fieldEntry.details
                ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: Theme.spacing
                        AppIcon {
                            name: TextKinds.icons[modelData.kind]
                            size: 16
                            color: TextKinds.colors[modelData.kind]
                        }
                        ColumnLayout {
                            spacing: 2
                            Label {
                                text: TextKinds.captions[modelData.kind]
                                font.bold: true
                                font.pixelSize: Theme.textSizeSmall
                                color: TextKinds.colors[modelData.kind]
                            }
                            Label {
                                text: modelData.text
                                font.pixelSize: Theme.textSizeBodyLarge
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                    MenuSeparator {
                        Layout.fillWidth: true
                    }
                }
            }
            Label {
                text: "Full Selector:"
                font.bold: true
            }
            Rectangle {
                radius: 8
                color: Qt.alpha(Theme.neutral500, 0.10)
                border.color: Qt.alpha(Theme.neutral500, 0.3)
                implicitHeight: fullSelector.implicitHeight + 16
                Layout.fillWidth: true
                TextEdit {
                    id: fullSelector
                    objectName: "fullSelector"
                    anchors.fill: parent
                    anchors.margins: 8
                    text: dialog.fieldEntry.selector
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: Theme.textSizeSmall
                }
            }
            Label {
                text: "Parsed Structure:"
                font.bold: true
            }
            Repeater {
                model: dialog.fieldEntry.selectorSteps
                RowLayout {
                    required property var modelData
                    required property int index
                    spacing: Theme.spacingTight
                    Layout.leftMargin: 16 * index
                    AppIcon {
                        visible: index > 0
                        name: "subdirectory_arrow_right"
                        size: 16
                        color: Theme.neutral500
                    }
                    SelectorStepChip {
                        text: modelData.text
                        kind: modelData.kind
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            text: "Copy"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole // qmllint disable type
            onClicked: dialog.copyRequested(dialog.fieldEntry.selector)
        }
        Button {
            objectName: "inspectorClose"
            text: "Close"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            onClicked: dialog.close()
        }
    }
}
