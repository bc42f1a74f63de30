import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One discovered field in the picker: its most readable name, its texts as chips, and its
// selector to unfold, copy or inspect.
Rectangle {
    id: entry
    // MappingEntryTexts of the field, with "selected".
    required property var fieldEntry
    property bool expanded: false
    readonly property bool hovered: hover.hovered
    signal tapped
    signal copyRequested(string selector)
    signal inspectRequested

    implicitHeight: column.implicitHeight + 16
    radius: 8
    color: fieldEntry.selected ? Qt.alpha(Material.primary, 0.10) : hovered ? Qt.alpha(Material.primary, 0.04) : "transparent"
    border.width: fieldEntry.selected ? 2 : 1
    border.color: fieldEntry.selected ? Material.primary : Theme.neutral300

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: entry.tapped()
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6
        RowLayout {
            spacing: Theme.spacing
            IconButton {
                objectName: "unfold"
                visible: entry.fieldEntry.foldable
                iconName: entry.expanded ? "unfold_less" : "unfold_more"
                toolTipText: entry.expanded ? "Fold selector" : "Unfold selector"
                onClicked: entry.expanded = !entry.expanded
            }
            Label {
                objectName: "entryTitle"
                text: entry.fieldEntry.title
                elide: Text.ElideRight
                font.bold: entry.fieldEntry.selected
                color: entry.fieldEntry.selected ? Material.primary : Material.foreground
                Layout.fillWidth: true
            }
            IconButton {
                visible: entry.hovered
                iconName: "content_copy"
                iconSize: 18
                toolTipText: "Copy full selector"
                onClicked: entry.copyRequested(entry.fieldEntry.selector)
            }
            IconButton {
                visible: entry.hovered
                iconName: "visibility"
                iconSize: 18
                toolTipText: "View full selector"
                onClicked: entry.inspectRequested()
            }
        }
        Rectangle {
            visible: entry.expanded
            radius: 4
            color: Theme.neutral50
            border.color: Qt.alpha(Theme.neutral500, 0.5)
            implicitHeight: stepsColumn.implicitHeight + 12
            Layout.fillWidth: true
            ColumnLayout {
                id: stepsColumn
                anchors.fill: parent
                anchors.margins: 6
                Flow {
                    spacing: Theme.spacing
                    Layout.fillWidth: true
                    Repeater {
                        model: entry.fieldEntry.selectorSteps
                        SelectorStepChip {
                            required property var modelData
                            text: modelData.text
                            kind: modelData.kind
                        }
                    }
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.maximumHeight: 60
                    TextEdit {
                        text: entry.fieldEntry.selector
                        readOnly: true
                        selectByMouse: true
                        font.family: "monospace"
                        font.pixelSize: Theme.textSizeCaption
                    }
                }
            }
        }
        Flow {
            visible: !entry.expanded && entry.fieldEntry.chips.length > 0
            spacing: Theme.spacingTight
            Layout.fillWidth: true
            Repeater {
                model: entry.fieldEntry.chips
                TextKindChip {
                    required property var modelData
                    kind: modelData.kind
                    text: modelData.text
                    emphasised: modelData.kind === "currentText" || modelData.kind === "nearbyLabel"
                }
            }
        }
    }
}
