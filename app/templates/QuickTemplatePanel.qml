import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui
import Tirva.Documentation

// The quick-template bar of the consultation screen. The screen places it and gives it the
// re-categorisation (`recategorize`, `canRecategorize`, `isRecategorizing`); everything else
// the panel does itself through its state ("QuickTemplatePanel").
Item {
    id: panel
    required property var services
    property bool canRecategorize: false
    property bool isRecategorizing: false
    signal recategorize

    readonly property var panelState: services.createState("QuickTemplatePanel")
    // The template whose menu is open.
    property string menuTemplateId

    objectName: "quickTemplatePanel"
    implicitHeight: 48
    Component.onCompleted: if (panelState)
        panelState.keepWith(panel)

    function openMenu(templateId) {
        menuTemplateId = templateId;
        templateMenu.popup();
    }

    FontMetrics {
        id: chipFont
        font.pixelSize: Theme.textSizeBody
        font.weight: Font.Medium
    }

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        RecategorizeButton {
            objectName: "recategorizeButton"
            busy: panel.isRecategorizing
            enabled: panel.canRecategorize && !panel.isRecategorizing
            onClicked: panel.recategorize()
        }
        Rectangle {
            implicitWidth: 1
            implicitHeight: 24
            color: Theme.grey300
        }
        Item {
            id: area
            objectName: "templateArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property var chips: panel.panelState ? panel.panelState.chips : []
            readonly property var widths: chips.map(chip => Math.min(Math.ceil(chipFont.advanceWidth(chip.name)), 170) + 30)
            readonly property var row: panel.panelState && !panel.panelState.loading ? panel.panelState.chipRow(widths, width) : ({
                    "chips": 0,
                    "showSearch": false
                })

            BusyIndicator {
                objectName: "templatesLoading"
                anchors.verticalCenter: parent.verticalCenter
                visible: !panel.panelState || panel.panelState.loading
                running: visible
                width: 24
                height: 24
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing
                visible: panel.panelState && !panel.panelState.loading
                Repeater {
                    model: area.chips.slice(0, area.row.chips)
                    QuickTemplateChip {
                        required property var modelData
                        objectName: "chip:" + modelData.name
                        text: modelData.name
                        onClicked: panel.panelState.applyQuickTemplate(modelData.id)
                        onMenuRequested: panel.openMenu(modelData.id)
                    }
                }
                QuickTemplateSearchField {
                    objectName: "templateSearch"
                    visible: area.row.showSearch
                    panelState: panel.panelState
                    onMenuRequested: templateId => panel.openMenu(templateId)
                }
            }
        }
        IconButton {
            objectName: "createTemplateButton"
            visible: panel.panelState && panel.panelState.templateCount > 0
            iconName: "add"
            toolTipText: qsTr("schnellvorlagen.createNew")
            onClicked: panel.panelState.openEditor("")
        }
        IconTextButton {
            objectName: "createFirstTemplateButton"
            visible: panel.panelState && panel.panelState.templateCount === 0
            flat: true
            iconName: "add"
            text: qsTr("schnellvorlagen.addChipLabel")
            Accessible.name: qsTr("schnellvorlagen.createNew")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("schnellvorlagen.createNew")
            ToolTip.delay: 500
            onClicked: panel.panelState.openEditor("")
        }
        IconButton {
            objectName: "clearFormButton"
            enabled: !!panel.panelState
            iconName: "delete"
            iconColor: Theme.error
            toolTipText: qsTr("schnellvorlagen.deleteDataTitle")
            onClicked: panel.panelState.clearOrRestoreForm()
        }
    }

    Menu {
        id: templateMenu
        objectName: "templateMenu"
        MenuItem {
            objectName: "editTemplate"
            text: qsTr("common.edit")
            contentItem: RowLayout {
                spacing: Theme.spacingWide
                AppIcon {
                    name: "edit"
                    size: 20
                }
                Label {
                    text: qsTr("common.edit")
                    Layout.fillWidth: true
                }
            }
            onTriggered: panel.panelState.openEditor(panel.menuTemplateId)
        }
        MenuItem {
            objectName: "deleteTemplate"
            text: qsTr("common.delete")
            contentItem: RowLayout {
                spacing: Theme.spacingWide
                AppIcon {
                    name: "delete"
                    size: 20
                    color: Theme.error
                }
                Label {
                    text: qsTr("common.delete")
                    color: Theme.error
                    Layout.fillWidth: true
                }
            }
            onTriggered: panel.panelState.confirmDeleteTemplate(panel.menuTemplateId)
        }
    }

    QuestionDialog {
        objectName: "templateQuestion"
        question: panel.panelState ? panel.panelState.question : ({})
        onAnswered: (questionId, confirmed) => panel.panelState.answerQuestion(questionId, confirmed)
    }

    Loader {
        objectName: "editorLoader"
        active: !!panel.panelState && !!panel.panelState.editor
        sourceComponent: QuickTemplateEditorDialog {
            editorState: panel.panelState.editor
        }
    }

    // The bar lies at the bottom of the window, above the screen.
    Item {
        parent: Overlay.overlay
        anchors.fill: parent ? parent : undefined
        z: 100
        visible: !!panel.panelState
        MessageBar {
            objectName: "templateMessageBar"
            source: panel.panelState ? panel.panelState.messageBar : null
        }
    }
}
