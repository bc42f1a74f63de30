import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/gdt/configuration": the older GDT exchange record (folders, prefixes, extensions and the
// receiver and sender ids of the export). Enter saves, Escape leaves without saving.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("GDTConfigurationScreen")
    readonly property var form: screenState.form
    property bool focusedOnce: false

    objectName: "page:/gdt/configuration"
    background: null
    header: page.screenState.loading ? null : appBar
    Keys.onEscapePressed: page.services.navigator.pop()
    Keys.onReturnPressed: page.screenState.save()
    Keys.onEnterPressed: page.screenState.save()

    // The first field once the page is shown and loaded, whichever comes last.
    function focusFirstField() {
        if (page.StackView.status === StackView.Active && !page.screenState.loading && !page.focusedOnce) {
            page.focusedOnce = true;
            firstField.forceActiveFocus();
        }
    }
    StackView.onActivated: focusFirstField()
    Connections {
        target: page.screenState
        function onChanged() {
            page.focusFirstField();
        }
    }

    GradientAppBar {
        id: appBar
        title: qsTr("automation.gdt.configuration")
        maxContentWidth: 1000
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: page.screenState.loading
        running: visible
    }

    // One of the three extensions; the empty one is "None".
    component ExtensionChoice: TabBar {
        id: choice
        property string value
        signal chosen(string value)
        readonly property var values: [".gdt", ".txt", ""]
        currentIndex: values.indexOf(value)
        Repeater {
            model: [".gdt", ".txt", "None"]
            TabButton {
                required property int index
                required property var modelData
                objectName: choice.objectName + ":" + modelData
                text: modelData
                width: implicitWidth
                onClicked: choice.chosen(choice.values[index])
            }
        }
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 1000
        followsFocus: true
        visible: !page.screenState.loading

        RowLayout {
            spacing: 10
            AppIcon {
                name: "info"
                color: Theme.primary
            }
            Label {
                text: qsTr("automation.gdt.configurationDescription")
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        SectionCard {
            title: "Directory Configuration"
            iconName: "folder"
            FolderField {
                label: "Import Folder"
                hint: "Folder to monitor for incoming GDT files"
                value: page.form.importFolder
                onPicked: path => page.screenState.setField("importFolder", path)
            }
            FolderField {
                label: "Export Folder"
                hint: "Folder to save exported GDT files"
                value: page.form.exportFolder
                onPicked: path => page.screenState.setField("exportFolder", path)
            }
            FolderField {
                label: "Archive Folder"
                hint: "Folder to move processed files"
                value: page.form.archiveFolder
                onPicked: path => page.screenState.setField("archiveFolder", path)
            }
        }
        SectionCard {
            title: "Import Configuration"
            iconName: "download"
            Label {
                text: "Import File Prefix"
            }
            TextField {
                id: firstField
                objectName: "filePrefix"
                text: page.form.filePrefix
                placeholderText: "Prefix for incoming GDT files (e.g., GDT, MEDATIX)"
                onTextEdited: page.screenState.setField("filePrefix", text)
                Layout.fillWidth: true
            }
            Label {
                text: "Import File Extension"
            }
            ExtensionChoice {
                objectName: "importExtension"
                value: page.form.importExtension
                onChosen: value => page.screenState.setField("importExtension", value)
            }
            Label {
                text: "Import Pattern"
            }
            Label {
                objectName: "importPattern"
                text: page.screenState.importPattern
                font.bold: true
                font.family: "monospace"
            }
        }
        SectionCard {
            title: "Export Configuration"
            iconName: "upload"
            Label {
                text: "Export Prefix"
            }
            TextField {
                objectName: "exportPrefix"
                text: page.form.exportPrefix
                placeholderText: "Prefix for exported filenames (e.g., TIRVA)"
                onTextEdited: page.screenState.setField("exportPrefix", text)
                Layout.fillWidth: true
            }
            Label {
                text: "Export File Extension"
            }
            ExtensionChoice {
                objectName: "exportExtension"
                value: page.form.exportExtension
                onChosen: value => page.screenState.setField("exportExtension", value)
            }
            Label {
                text: "Filename Preview"
            }
            Label {
                objectName: "fileNamePreview"
                text: page.screenState.fileNamePreview
                font.bold: true
                font.family: "monospace"
            }
        }
        SectionCard {
            title: "Medatix Configuration"
            iconName: "badge"
            Label {
                text: "Medatix Empfänger-ID (Receiver)"
            }
            TextField {
                objectName: "receiverGdtId"
                text: page.form.receiverGdtId
                placeholderText: "Default: 8315"
                onTextEdited: page.screenState.setField("receiverGdtId", text)
                Layout.fillWidth: true
            }
            Label {
                text: "Medatix Sender-ID"
            }
            TextField {
                objectName: "senderGdtId"
                text: page.form.senderGdtId
                placeholderText: "Default: 8316"
                onTextEdited: page.screenState.setField("senderGdtId", text)
                Layout.fillWidth: true
            }
            RowLayout {
                AppIcon {
                    name: "info_outline"
                    size: 18
                }
                Label {
                    text: "Diese IDs werden in den GDT-Exportfeldern 8315 und 8316 verwendet. Standard-Werte: Empfänger=8315, Sender=8316"
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
        BusyButton {
            objectName: "saveButton"
            Layout.topMargin: 32
            text: page.screenState.saving ? qsTr("common.saving") : qsTr("common.save")
            busy: page.screenState.saving
            onClicked: page.screenState.save()
        }
    }
}
