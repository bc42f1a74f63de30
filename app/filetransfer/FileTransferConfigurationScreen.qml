import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/file-transfer/configuration": format, folders, names, encoding and the format's settings
// of the file exchange, with the preset, the test export and the cloud restore.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("FileTransferConfigurationScreen")
    readonly property var form: screenState.form

    objectName: "page:/file-transfer/configuration"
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
        function onConfirmationRequested(title, text, cancel, confirm) {
            confirmDialog.title = title;
            confirmDialog.message = text;
            confirmDialog.confirmText = confirm;
            confirmDialog.open();
        }
        function onProgressShown(shown) {
            shown ? progress.open() : progress.close();
        }
    }
    property bool focusedOnce: false

    GradientAppBar {
        id: appBar
        title: "File Transfer Configuration"
        maxContentWidth: 1000
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: page.screenState.loading
        running: visible
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 1000
        followsFocus: true
        visible: !page.screenState.loading

        RowLayout {
            AppIcon {
                name: "info"
                color: Theme.primary
            }
            Label {
                text: "Configure file transfer settings for medical documentation exchange. Select your EMR system format and customize import/export behavior."
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        ErrorLine {
            objectName: "configurationError"
            text: page.screenState.configurationError
        }
        SectionCard {
            visible: page.screenState.hasPreset
            title: "PVS"
            iconName: "auto_awesome"
            Label {
                text: "Für Ihr Praxisverwaltungssystem liegt eine fertige Übertragungs-Konfiguration bereit."
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            IconTextButton {
                objectName: "applyPreset"
                iconName: "download"
                text: "PVS-Einstellungen übernehmen"
                enabled: !page.screenState.applyingPreset
                onClicked: page.screenState.applyPreset()
            }
        }
        SectionCard {
            title: "Transfer Format"
            iconName: "swap_horiz"
            Label {
                text: "Select Transfer Format"
            }
            TabBar {
                id: formats
                objectName: "formatSelector"
                readonly property var values: ["gdt", "isynet_dachau", "interarzt", "medisoftware", "pegamed", "s3", "dbi"]
                currentIndex: values.indexOf(page.form.format)
                Layout.fillWidth: true
                Repeater {
                    model: ["GDT", "Kalsten", "Interarzt", "Medisoftware", "PegaMed", "S3", "DBI"]
                    TabButton {
                        required property var modelData
                        required property int index
                        objectName: "format:" + modelData
                        text: modelData
                        onClicked: page.screenState.pickFormat(formats.values[index])
                    }
                }
            }
            RowLayout {
                AppIcon {
                    name: "info_outline"
                    size: 18
                }
                Label {
                    objectName: "formatDescription"
                    text: page.screenState.formatDescription
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
        SectionCard {
            title: "Directory Configuration"
            iconName: "folder"
            FolderField {
                id: importFolder
                label: "Import Folder"
                hint: "Folder to monitor for incoming files"
                value: page.form.importFolder
                onPicked: path => page.screenState.setField("importFolder", path)
            }
            FolderField {
                label: "Export Folder"
                hint: "Folder to save exported files"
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
            title: "Common Settings"
            iconName: "settings"
            Label {
                text: "Import File Prefix"
            }
            TextField {
                id: firstField
                objectName: "filePrefix"
                text: page.form.filePrefix
                placeholderText: "Prefix for incoming files (e.g., GDT, MEDATIX)"
                onTextEdited: page.screenState.setField("filePrefix", text)
                Layout.fillWidth: true
            }
            Label {
                text: "Import File Extension"
            }
            TabBar {
                readonly property var values: [".gdt", ".txt", ""]
                currentIndex: values.indexOf(page.form.importExtension)
                Repeater {
                    model: [".gdt", ".txt", "None"]
                    TabButton {
                        required property int index
                        required property var modelData
                        text: modelData
                        width: implicitWidth
                        onClicked: page.screenState.setField("importExtension", parent.parent.values[index])
                    }
                }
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
            TabBar {
                id: exportExtensions
                readonly property var values: [".gdt", ".xml", ".txt", ""]
                currentIndex: values.indexOf(page.form.exportExtension)
                Repeater {
                    model: [".gdt", ".xml", ".txt", "None"]
                    TabButton {
                        required property int index
                        required property var modelData
                        text: modelData
                        width: implicitWidth
                        onClicked: page.screenState.setField("exportExtension", exportExtensions.values[index])
                    }
                }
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
            Label {
                text: "File Encoding"
            }
            RowLayout {
                RadioButton {
                    text: "ISO-8859-1\nLatin-1 (German standard)"
                    checked: page.form.encoding === "iso-8859-1"
                    onClicked: page.screenState.setField("encoding", "iso-8859-1")
                }
                RadioButton {
                    text: "UTF-8\nUniversal encoding"
                    checked: page.form.encoding === "utf-8"
                    onClicked: page.screenState.setField("encoding", "utf-8")
                }
            }
        }
        FileTransferFormatSection {
            screenState: page.screenState
        }
        BusyButton {
            objectName: "saveButton"
            text: page.screenState.saving ? qsTr("common.saving") : qsTr("common.save")
            busy: page.screenState.saving
            onClicked: page.screenState.save()
        }
        SectionCard {
            title: "Test Export"
            iconName: "science"
            Label {
                text: "Generate a test export file with mock patient data to verify your configuration."
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                text: "Test Patient Data"
                font.bold: true
            }
            GridLayout {
                columns: 2
                Layout.fillWidth: true
                Repeater {
                    model: [["Patient ID", "patientId"], ["Date of Birth (DD.MM.YYYY)", "dateOfBirth"], ["Lastname", "lastName"], ["Firstname", "firstName"]]
                    ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Label {
                            text: modelData[0]
                        }
                        TextField {
                            objectName: "test:" + modelData[1]
                            text: page.screenState.testPatient[modelData[1]]
                            onTextEdited: page.screenState.setTestPatientField(modelData[1], text)
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            BusyButton {
                objectName: "testExportButton"
                text: "Test Export"
                busy: page.screenState.testExporting
                onClicked: page.screenState.testExport()
            }
            RowLayout {
                visible: page.screenState.testExportSuccess !== ""
                AppIcon {
                    name: "check_circle"
                    color: Theme.success
                }
                TextEdit {
                    objectName: "testExportSuccess"
                    text: page.screenState.testExportSuccess
                    readOnly: true
                    selectByMouse: true
                    font.family: "monospace"
                    color: Theme.success
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
            }
            RowLayout {
                visible: page.screenState.testExportSuccess !== ""
                IconTextButton {
                    iconName: "folder_open"
                    text: "Open Folder"
                    onClicked: page.screenState.openExportFolder()
                }
                IconTextButton {
                    iconName: "description"
                    text: "View File"
                    onClicked: page.screenState.openTestFile()
                }
            }
            RowLayout {
                visible: page.screenState.testExportError !== ""
                AppIcon {
                    name: "error"
                    color: Theme.red600
                }
                TextEdit {
                    objectName: "testExportError"
                    text: page.screenState.testExportError
                    readOnly: true
                    selectByMouse: true
                    color: Theme.red600
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                }
            }
        }
        SectionCard {
            title: "Cloud Sync"
            iconName: "cloud"
            Label {
                visible: !page.screenState.signedIn
                text: "Sign in to sync your configuration to the cloud."
                color: Theme.orange900
            }
            Label {
                visible: page.screenState.signedIn
                text: "Your file transfer configuration is backed up to the cloud automatically. Restore a backup from any of your devices here."
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            IconTextButton {
                visible: page.screenState.signedIn
                objectName: "restoreFromCloud"
                iconName: "cloud_download"
                text: "Restore from Cloud"
                onClicked: page.screenState.restoreFromCloud()
            }
        }
    }

    BackupChoiceDialog {
        id: backupDialog
        choice: page.screenState.backupChoice
        visible: !!page.screenState.backupChoice
    }
    ConfirmDialog {
        id: confirmDialog
        objectName: "fileTransferConfirm"
        destructive: false
        onConfirmed: page.screenState.answerConfirmation(true)
        onDismissed: page.screenState.answerConfirmation(false)
    }
    Popup {
        id: progress
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: Overlay.overlay
        BusyIndicator {
            running: true
        }
    }
}
