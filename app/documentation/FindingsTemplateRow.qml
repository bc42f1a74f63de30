import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// One findings template of the table: shown, or edited in place with its own typed texts.
Rectangle {
    id: row
    required property var modelData
    required property var section
    required property real unit
    required property real actionsWidth
    readonly property var entry: modelData
    readonly property var edit: section.rowEdits[entry.id]
    readonly property bool editing: edit !== undefined
    signal deleteRequested(var entry)

    objectName: "templateRow:" + entry.id
    color: editing ? Theme.blueTint100 : "transparent"
    radius: 8
    border.color: editing ? Theme.primary : Theme.grey200
    border.width: editing ? 2 : 1
    implicitHeight: (editing ? editRow.implicitHeight : viewRow.implicitHeight) + 16
    Layout.fillWidth: true

    RowLayout {
        id: viewRow
        visible: !row.editing
        anchors.fill: parent
        anchors.margins: 8
        spacing: Theme.spacingWide
        Label {
            objectName: "category"
            text: row.entry.category
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Layout.preferredWidth: 2 * row.unit - 8
        }
        Label {
            objectName: "label"
            readonly property bool hasLabel: row.entry.displayLabel.length > 0
            text: hasLabel ? row.entry.displayLabel : row.entry.category
            font.italic: !hasLabel
            opacity: hasLabel ? 1 : 0.55
            elide: Text.ElideRight
            Layout.preferredWidth: row.unit
        }
        Label {
            objectName: "template"
            text: row.entry.template
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            color: Theme.grey800
            Layout.preferredWidth: 4 * row.unit
        }
        RowLayout {
            spacing: 0
            Layout.preferredWidth: row.actionsWidth
            IconButton {
                objectName: "editTemplate"
                iconName: "edit"
                toolTipText: "Bearbeiten"
                onClicked: {
                    row.section.startEdit(row.entry.id);
                    categoryField.forceActiveFocus();
                }
            }
            IconButton {
                objectName: "deleteTemplate"
                iconName: "delete"
                iconColor: Theme.error
                toolTipText: "Löschen"
                onClicked: row.deleteRequested(row.entry)
            }
        }
    }

    RowLayout {
        id: editRow
        visible: row.editing
        anchors.fill: parent
        anchors.margins: 8
        spacing: Theme.spacingWide
        TextField {
            id: categoryField
            objectName: "editCategory"
            placeholderText: "Kategorie"
            text: row.editing ? row.edit.category : ""
            onTextEdited: row.section.setRowText(row.entry.id, "category", text)
            onAccepted: row.section.saveRow(row.entry.id)
            Layout.preferredWidth: 2 * row.unit - 8
        }
        TextField {
            objectName: "editLabel"
            placeholderText: row.entry.category
            text: row.editing ? row.edit.label : ""
            onTextEdited: row.section.setRowText(row.entry.id, "label", text)
            onAccepted: row.section.saveRow(row.entry.id)
            Layout.preferredWidth: row.unit
        }
        TemplateArea {
            objectName: "editTemplateText"
            placeholderText: "Vorlage"
            text: row.editing ? row.edit.template : ""
            onEdited: text => {
                if (row.editing)
                    row.section.setRowText(row.entry.id, "template", text);
            }
            Layout.preferredWidth: 4 * row.unit
        }
        Item {
            Layout.preferredWidth: row.actionsWidth
            implicitHeight: 48
            BusyIndicator {
                objectName: "savingTemplate"
                anchors.centerIn: parent
                visible: row.editing && row.edit.saving
                running: visible
                width: 28
                height: 28
            }
            RowLayout {
                visible: !(row.editing && row.edit.saving)
                anchors.centerIn: parent
                spacing: 0
                IconButton {
                    objectName: "saveTemplate"
                    iconName: "check"
                    iconColor: Theme.green800
                    toolTipText: "Speichern"
                    onClicked: row.section.saveRow(row.entry.id)
                }
                IconButton {
                    objectName: "cancelEditTemplate"
                    iconName: "close"
                    iconColor: Theme.warning
                    toolTipText: "Abbrechen"
                    onClicked: row.section.cancelEdit(row.entry.id)
                }
            }
        }
    }
}
