import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui
import Tirva.FileTransfer
import Tirva.AutomationSetup.Names

// "/automatisierung/setup": the practice-system window, the recorded targets and their capture
// by the transfer hotkey, the patient-name card, the preset and the cloud restore of the native
// configuration.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("SetupScreen")

    objectName: "page:/automatisierung/setup"
    background: null
    header: GradientAppBar {
        title: "Automatisierung & Integration"
        maxContentWidth: 800
    }
    Keys.onEscapePressed: page.services.navigator.pop()
    // A covered or left page never keeps the hotkey diverted.
    StackView.onDeactivating: page.screenState.releaseCapture()

    function captureLabel(type, label) {
        return page.screenState.capturing && page.screenState.captureType === type ? "Press " + page.screenState.hotkeyLabel + " over target..." : label;
    }

    Connections {
        target: page.screenState
        function onTextPromptRequested(kind) {
            const dialog = kind === "windowQuery" ? windowQuery : targetName;
            dialog.open();
        }
        function onConfirmationRequested(title, text, cancel, confirm, destructive) {
            confirmDialog.title = title;
            confirmDialog.message = text;
            confirmDialog.confirmText = confirm;
            confirmDialog.destructive = destructive;
            confirmDialog.open();
        }
        function onProgressShown(shown) {
            shown ? progress.open() : progress.close();
        }
        function onTestResultReady(result) {
            testResult.outcome = result;
            testResult.open();
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: page.screenState.loading
        BusyIndicator {
            running: parent.visible
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Loading configuration..."
        }
    }
    ColumnLayout {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 600)
        visible: !page.screenState.loading && page.screenState.errorMessage !== ""
        AppIcon {
            name: "error_outline"
            size: 48
            color: Theme.red600
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Error"
            font.bold: true
            font.pixelSize: Theme.textSizeTitle
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "errorMessage"
            text: page.screenState.errorMessage
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        IconTextButton {
            objectName: "retry"
            iconName: "refresh"
            text: "Retry"
            onClicked: page.screenState.retry()
            Layout.alignment: Qt.AlignHCenter
        }
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 800
        visible: !page.screenState.loading && page.screenState.errorMessage === ""

        SectionCard {
            title: "Automatisierung Setup"
            iconName: "tune"
            Label {
                text: "Konfigurieren Sie Ihre Automatisierungs-Targets durch Aufzeichnung von PVS-Fenster, Extraktions-Targets, Eingabefelder und Aktions-Buttons."
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            ErrorLine {
                objectName: "configurationError"
                text: page.screenState.configurationError
            }
        }
        SectionCard {
            title: "EMR Window"
            iconName: "web_asset"
            Label {
                objectName: "noEmrWindow"
                visible: !page.screenState.hasEmrWindow
                text: "No EMR window selected"
                color: Theme.grey700
            }
            Frame {
                visible: page.screenState.hasEmrWindow
                Layout.fillWidth: true
                background: Rectangle {
                    color: Theme.greenTint100
                    radius: 6
                }
                RowLayout {
                    AppIcon {
                        name: "check_circle"
                        color: Theme.success
                    }
                    ColumnLayout {
                        Label {
                            objectName: "emrWindowName"
                            text: page.screenState.emrWindow.friendlyName || ""
                            font.bold: true
                        }
                        Label {
                            objectName: "emrWindowTitle"
                            text: "Title: " + (page.screenState.emrWindow.windowTitle || "")
                        }
                        Label {
                            text: "Process: " + (page.screenState.emrWindow.processName || "")
                        }
                    }
                }
            }
            IconTextButton {
                id: selectWindow
                objectName: "selectEmrWindow"
                iconName: "search"
                text: page.screenState.selectingWindow ? "Selecting..." : "Select EMR Window"
                busy: page.screenState.selectingWindow
                enabled: !page.screenState.selectingWindow
                onClicked: page.screenState.selectEmrWindow()
            }
        }
        SectionCard {
            title: "Recorded Targets"
            iconName: "touch_app"
            Frame {
                objectName: "presetBox"
                visible: page.screenState.hasPreset && page.screenState.targets.length === 0
                Layout.fillWidth: true
                background: Rectangle {
                    color: Theme.primaryContainer
                    radius: 6
                    border.color: Theme.primary
                }
                ColumnLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    Label {
                        text: "Für Ihr Praxisverwaltungssystem liegt eine fertige Automatisierungs-Konfiguration bereit."
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    IconTextButton {
                        objectName: "applyPreset"
                        iconName: "download"
                        text: page.screenState.presetButtonText
                        busy: page.screenState.applyingPreset
                        enabled: !page.screenState.applyingPreset
                        onClicked: page.screenState.applyPreset()
                    }
                }
            }
            Label {
                objectName: "noTargets"
                visible: page.screenState.targets.length === 0
                text: "No targets recorded"
                color: Theme.grey700
            }
            Repeater {
                model: page.screenState.targets
                TargetRow {
                    required property var modelData
                    target: modelData
                    onTestRequested: id => page.screenState.testTarget(id)
                    onEditRequested: id => page.screenState.editTarget(id)
                    onDeleteRequested: id => page.screenState.deleteTarget(id)
                }
            }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Repeater {
                    model: [["patient_name", "Record Patient Name Target", "person"], ["insurance_type", "Record Insurance Type Target", "credit_card"], ["generic", "Record New Target", "add_circle_outline"]]
                    IconTextButton {
                        required property var modelData
                        objectName: "record:" + modelData[0]
                        iconName: modelData[2]
                        busy: page.screenState.capturing && page.screenState.captureType === modelData[0]
                        enabled: !page.screenState.capturing
                        text: page.captureLabel(modelData[0], modelData[1])
                        onClicked: page.screenState.startTargetCapture(modelData[0])
                    }
                }
            }
        }
        Item {
            objectName: "patientNameCardPlace"
            Layout.fillWidth: true
            implicitHeight: nameCard.implicitHeight
            PatientNameTargetsCard {
                id: nameCard
                width: parent.width
                cardState: page.screenState.nameCard
            }
        }
        SectionCard {
            title: "Cloud Sync"
            iconName: "cloud"
            Label {
                visible: !page.screenState.signedIn
                text: "Sign in to sync your configuration to the cloud."
                color: Theme.primary
            }
            Label {
                visible: page.screenState.signedIn
                text: "Your configuration is backed up to the cloud automatically. Restore a backup from any of your devices here."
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

    footer: Pane {
        visible: !page.screenState.loading
        padding: 6
        background: Rectangle {
            color: "white"
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.grey300
            }
        }
        RowLayout {
            anchors.fill: parent
            IconTextButton {
                objectName: "backToSettings"
                iconName: "arrow_back"
                text: "Zurück zu Einstellungen"
                onClicked: page.screenState.openSettings()
            }
            Item {
                Layout.fillWidth: true
            }
            IconTextButton {
                objectName: "toSequenceBuilder"
                iconName: "arrow_forward"
                text: "Weiter: Sequence Builder"
                enabled: page.screenState.hasEmrWindow
                onClicked: page.screenState.openSequenceBuilder()
            }
        }
    }

    SetupTextPrompt {
        id: windowQuery
        objectName: "windowQueryDialog"
        title: "Find EMR Window"
        label: "Enter part of the window title/process name or @ClassName:"
        hint: "e.g. \"Epic\", \"isynet\", \"@TPatientenHaupt\""
        help: "Examples:\n• \"Epic\" - finds windows with \"Epic\" in title\n• \"isynet\" - finds isynet EMR windows\n• \"@TPatientenHaupt\" - finds windows by class name\n• \"@Shell_TrayWnd\" - finds Windows taskbar"
        acceptText: "Search"
        onAnswered: text => page.screenState.answerTextPrompt("windowQuery", text)
    }
    SetupTextPrompt {
        id: targetName
        objectName: "targetNameDialog"
        title: "Name Your Target"
        label: "Enter a friendly name for this target:"
        hint: "e.g. \"Submit Button\", \"Address Field\", \"Save Button\""
        help: "Choose a descriptive name that will help you identify this target later."
        acceptText: "Save Target"
        maximumLength: 50
        onAnswered: text => page.screenState.answerTextPrompt("targetName", text)
    }
    TargetEditDialog {
        objectName: "targetEditDialog"
        editor: page.screenState.editDialog
        visible: !!page.screenState.editDialog
        onTreePathCopied: text => page.screenState.copyTreePath(text)
    }
    TargetTestResultDialog {
        id: testResult
        objectName: "targetTestResult"
        onCopyRequested: text => page.screenState.copyTestText(text)
    }
    BackupChoiceDialog {
        choice: page.screenState.backupChoice
        visible: !!page.screenState.backupChoice
    }
    ConfirmDialog {
        id: confirmDialog
        objectName: "setupConfirm"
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
