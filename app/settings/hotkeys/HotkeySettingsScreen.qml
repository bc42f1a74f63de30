import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/settings/hotkeys": the transfer hotkey, the dictation hotkey (each changed in the capture
// dialog) and how the dictation hotkey is used.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("HotkeySettingsScreen")

    objectName: "page:/settings/hotkeys"
    Keys.onEscapePressed: page.services.navigator.pop()
    // A page pushed over this one (the hotkey's consultation) ends a capture and its dialog.
    StackView.onDeactivated: if (page.screenState)
        page.screenState.pageDeactivated()
    background: null
    header: GradientAppBar {
        title: qsTr("settings.hotkeys.title")
        maxContentWidth: 800
    }

    // One hotkey: its title, its keys, and the button that opens the capture dialog.
    component HotkeyRow: SettingsCard {
        id: row
        property string name
        property string iconName
        property string title
        property string label
        property bool capturing
        // The button takes the focus as soon as the capture has ended (the dictation's ends only
        // once its key watch is updated).
        property bool focusWhenFree: false
        signal changeRequested

        function focusButton() {
            focusWhenFree = capturing;
            changeButton.forceActiveFocus();
        }
        onCapturingChanged: if (!capturing && focusWhenFree)
            focusButton()

        RowLayout {
            anchors.fill: parent
            spacing: Theme.spacingSection
            AppIcon {
                name: row.iconName
                color: Theme.primary
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: row.title
                    font.pixelSize: Theme.textSizeLead
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                Label {
                    objectName: row.name + "HotkeyLabel"
                    text: row.label !== "" ? row.label : qsTr("common.loading")
                    color: Material.hintTextColor
                    Layout.fillWidth: true
                }
            }
            Button {
                id: changeButton
                objectName: row.name + "HotkeyChange"
                text: row.capturing ? qsTr("common.waiting") : qsTr("common.change")
                enabled: !row.capturing
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: row.changeRequested()
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: page.screenState !== null
        focus: true
        sourceComponent: Item {
            id: body
            // The first row's button takes the focus; the row that opened the dialog gets it back.
            property Item lastRow: transferRow
            Component.onCompleted: transferRow.focusButton()

            Connections {
                target: page.screenState
                function onCaptureStarted() {
                    captureDialog.open();
                }
                function onCaptureEnded() {
                    captureDialog.close();
                }
            }

            ScreenColumn {
                objectName: "screenBody"
                anchors.fill: parent
                maxWidth: 800

                HotkeyRow {
                    id: transferRow
                    name: "transfer"
                    iconName: "keyboard"
                    title: qsTr("hotkey.transfer.title")
                    label: page.screenState.transferLabel
                    capturing: page.screenState.capturingTransfer
                    onChangeRequested: {
                        body.lastRow = transferRow;
                        page.screenState.changeTransferHotkey();
                    }
                }
                HotkeyRow {
                    id: dictationRow
                    name: "dictation"
                    iconName: "mic"
                    title: qsTr("hotkey.dictation.title")
                    label: page.screenState.dictationLabel
                    capturing: page.screenState.capturingDictation
                    onChangeRequested: {
                        body.lastRow = dictationRow;
                        page.screenState.changeDictationHotkey();
                    }
                }

                SettingsCard {
                    RowLayout {
                        anchors.fill: parent
                        spacing: Theme.spacingSection
                        AppIcon {
                            name: "touch_app"
                            color: Theme.primary
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Label {
                                text: qsTr("settings.speechToCursor.triggerMode")
                                font.pixelSize: Theme.textSizeLead
                                font.weight: Font.Medium
                            }
                            Label {
                                text: qsTr("settings.speechToCursor.triggerMode.subtitle")
                                font.pixelSize: Theme.textSizeSmall
                                color: Material.hintTextColor
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                        ComboBox {
                            objectName: "triggerModeChoice"
                            model: [qsTr("settings.speechToCursor.triggerMode.holdToTalk"), qsTr("settings.speechToCursor.triggerMode.pressToToggle")]
                            currentIndex: page.screenState.triggerMode
                            onActivated: index => page.screenState.chooseTriggerMode(index)
                            implicitContentWidthPolicy: ComboBox.WidestText
                        }
                    }
                }
            }

            HotkeyCaptureDialog {
                id: captureDialog
                screenState: page.screenState
                parent: Overlay.overlay
                // After the popup has handed the focus back.
                onClosed: Qt.callLater(() => body.lastRow.focusButton()) // qmllint disable type
            }
        }
    }
}
