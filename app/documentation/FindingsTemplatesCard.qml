import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// "Befundkategorien verwalten": the user's normal-findings templates as a table with a new-row
// editor, rows that edit in place, and a confirmed delete.
SectionCard {
    id: card
    required property var section
    readonly property var templates: section.templates
    readonly property bool ready: !templates.loading && templates.errorText.length === 0
    // The table's width shares: category 2, label 1, template 4, then 100 px of actions.
    readonly property real actionsWidth: 100
    readonly property real unit: Math.max(0, (card.availableWidth - actionsWidth - 3 * 12) / 7)

    function confirmDelete(entry) {
        deleteDialog.entryId = entry.id;
        deleteDialog.category = entry.category;
        deleteDialog.open();
    }

    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        AppIcon {
            name: "fact_check"
            color: Theme.primary
        }
        Label {
            text: "Befundkategorien verwalten"
            font.bold: true
            font.pixelSize: Theme.textSizeTitle
            Layout.fillWidth: true
        }
        Button {
            objectName: "newCategoryButton"
            visible: !card.section.isAddingCategory
            flat: true
            text: "Neue Kategorie"
            contentItem: RowLayout {
                spacing: 6
                AppIcon {
                    name: "add"
                    size: 20
                    color: Theme.primary
                }
                Label {
                    text: "Neue Kategorie"
                    color: Theme.primary
                    font.bold: true
                }
            }
            onClicked: {
                card.section.openNewRow();
                newCategoryField.forceActiveFocus();
            }
        }
    }

    BusyIndicator {
        objectName: "templatesLoading"
        visible: card.templates.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }

    ColumnLayout {
        objectName: "templatesError"
        visible: !card.templates.loading && card.templates.errorText.length > 0
        spacing: Theme.spacing
        Layout.fillWidth: true
        AppIcon {
            name: "error_outline"
            size: 40
            color: Theme.error
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: I18n.withParams(qsTr("error.loadingWithCategory"), {
                    "error": card.templates.errorText
                })
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Button {
            objectName: "retryTemplates"
            text: "Erneut versuchen"
            onClicked: card.section.retryLoad()
            Layout.alignment: Qt.AlignHCenter
        }
    }

    ColumnLayout {
        objectName: "templatesEmpty"
        visible: card.ready && card.templates.templates.length === 0 && !card.section.isAddingCategory
        spacing: 6
        Layout.fillWidth: true
        AppIcon {
            name: "inbox"
            size: 48
            color: Theme.grey500
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("error.noFindingCategories")
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("error.createFirstCategory")
            color: Theme.grey700
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        objectName: "templatesTable"
        visible: card.ready && (card.templates.templates.length > 0 || card.section.isAddingCategory)
        spacing: Theme.spacing
        Layout.fillWidth: true

        RowLayout {
            spacing: Theme.spacingWide
            Layout.fillWidth: true
            ColumnHead {
                text: "Kategorie"
                help: "Name des Organs/Abschnitts (z. B. \"Ohren\"), unter dem der Befund im Transkript erkannt wird."
                Layout.preferredWidth: 2 * card.unit
            }
            ColumnHead {
                text: "Anzeige"
                help: "Kürzel oder Nummer für die Überschrift im Befund. Leer = vollständiger Kategoriename."
                Layout.preferredWidth: card.unit
            }
            ColumnHead {
                text: "Vorlage"
                help: "Standardtext für den Normalbefund dieser Kategorie - wird eingefügt, wenn nichts Auffälliges diktiert wurde."
                Layout.preferredWidth: 4 * card.unit
            }
            Label {
                text: "Aktionen"
                font.bold: true
                color: Theme.grey800
                horizontalAlignment: Text.AlignHCenter
                Layout.preferredWidth: card.actionsWidth
            }
        }

        Rectangle {
            objectName: "newTemplateRow"
            visible: card.section.isAddingCategory
            color: Theme.blueTint100
            radius: 8
            border.color: Theme.primary
            border.width: 2
            implicitHeight: newRow.implicitHeight + 16
            Layout.fillWidth: true
            RowLayout {
                id: newRow
                anchors.fill: parent
                anchors.margins: 8
                spacing: Theme.spacingWide
                TextField {
                    id: newCategoryField
                    objectName: "newCategoryField"
                    placeholderText: "Neue Kategorie"
                    text: card.section.newCategory
                    onTextEdited: card.section.newCategory = text
                    onAccepted: card.section.addNewRow()
                    Layout.preferredWidth: 2 * card.unit - 8
                }
                TextField {
                    objectName: "newLabelField"
                    placeholderText: "Anzeige (optional)"
                    text: card.section.newLabel
                    onTextEdited: card.section.newLabel = text
                    onAccepted: card.section.addNewRow()
                    Layout.preferredWidth: card.unit
                }
                TemplateArea {
                    objectName: "newTemplateField"
                    placeholderText: "Vorlage für Normalbefund"
                    text: card.section.newTemplate
                    onEdited: text => card.section.newTemplate = text
                    Layout.preferredWidth: 4 * card.unit
                }
                RowLayout {
                    spacing: 0
                    Layout.preferredWidth: card.actionsWidth
                    IconButton {
                        objectName: "addTemplate"
                        iconName: "check"
                        iconColor: Theme.green800
                        toolTipText: "Hinzufügen"
                        enabled: !card.section.addBusy
                        onClicked: card.section.addNewRow()
                    }
                    IconButton {
                        objectName: "cancelNewTemplate"
                        iconName: "close"
                        iconColor: Theme.warning
                        toolTipText: "Abbrechen"
                        onClicked: card.section.cancelNewRow()
                    }
                }
            }
        }

        Repeater {
            model: card.templates.templates
            FindingsTemplateRow {
                section: card.section
                unit: card.unit
                actionsWidth: card.actionsWidth
                onDeleteRequested: entry => card.confirmDelete(entry)
            }
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteTemplateDialog"
        property string entryId
        property string category
        modal: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, parent ? parent.width - 32 : 460)
        title: "Kategorie löschen"
        Label {
            text: "Möchten Sie die Kategorie \"" + deleteDialog.category + "\" wirklich löschen?"
            wrapMode: Text.Wrap
            width: deleteDialog.availableWidth
        }
        footer: DialogButtonBox {
            Button {
                objectName: "deleteTemplateCancel"
                flat: true
                text: "Abbrechen"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
            Button {
                objectName: "deleteTemplateConfirm"
                text: "Löschen"
                palette.button: Theme.error
                palette.buttonText: "white"
                highlighted: true
                Material.accent: Theme.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
            }
        }
        onAccepted: card.section.deleteRow(entryId, category)
    }
}
