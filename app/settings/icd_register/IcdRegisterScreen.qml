import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Tirva.Ui

// "/settings/icd-register": choose a register file, upload it, and take the uploads through
// seeding and enabling; the newest uploads with their status below.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("IcdRegisterScreen")

    objectName: "page:/settings/icd-register"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: qsTr("settings.icdRegister.title")
        maxContentWidth: 800
    }

    Loader {
        anchors.fill: parent
        active: page.screenState !== null
        focus: true
        sourceComponent: Item {
            Component.onCompleted: Qt.callLater(() => pickButton.forceActiveFocus()) // qmllint disable type

            FileDialog {
                id: fileDialog
                objectName: "icdRegisterFileDialog"
                title: qsTr("icdRegister.pickFile")
                fileMode: FileDialog.OpenFile
                onAccepted: page.screenState.uploadFile(selectedFile)
            }

            ScreenColumn {
                objectName: "screenBody"
                anchors.fill: parent
                maxWidth: 800

                SettingsCard {
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: Theme.spacingWide
                        Label {
                            text: qsTr("icdRegister.explainer")
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        RowLayout {
                            spacing: Theme.spacingWide
                            IconTextButton {
                                id: pickButton
                                objectName: "icdRegisterPick"
                                iconName: "upload_file"
                                text: qsTr("icdRegister.pickFile")
                                enabled: !page.screenState.busy
                                onClicked: fileDialog.open()
                            }
                            BusyIndicator {
                                visible: page.screenState.busy
                                running: visible
                                implicitWidth: 18
                                implicitHeight: 18
                                padding: 0
                            }
                            Label {
                                objectName: "icdRegisterBusyLabel"
                                visible: page.screenState.busy
                                text: page.screenState.busyLabel
                                font.pixelSize: Theme.textSizeSmall
                            }
                        }
                        TextEdit {
                            objectName: "icdRegisterInfo"
                            visible: text !== ""
                            text: page.screenState.lastInfo
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnTab: false
                            wrapMode: TextEdit.Wrap
                            color: Material.accent
                            Layout.fillWidth: true
                        }
                        TextEdit {
                            objectName: "icdRegisterError"
                            visible: text !== ""
                            text: page.screenState.lastError
                            readOnly: true
                            selectByMouse: true
                            activeFocusOnTab: false
                            wrapMode: TextEdit.Wrap
                            color: Material.color(Material.Red)
                            Layout.fillWidth: true
                        }
                    }
                }

                Label {
                    objectName: "icdRegisterStatusHeader"
                    visible: page.screenState.uploads.length > 0
                    text: qsTr("icdRegister.statusHeader")
                    font.pixelSize: Theme.textSizeSubtitle
                    font.weight: Font.Medium
                    Layout.topMargin: 8
                }

                Repeater {
                    model: page.screenState.uploads
                    delegate: SettingsCard {
                        required property var modelData
                        required property int index
                        objectName: "icdRegisterUpload" + index
                        RowLayout {
                            anchors.fill: parent
                            spacing: Theme.spacingSection
                            AppIcon {
                                name: modelData.status === "enabled" ? "check_circle" : modelData.status === "failed" ? "error" : modelData.status === "seeded" ? "pending" : "upload_file"
                                color: modelData.status === "failed" ? Material.color(Material.Red) : Qt.rgba(0.102, 0.451, 0.910, 0.7)
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Label {
                                    objectName: "icdRegisterUploadTitle" + index
                                    text: modelData.title
                                    font.weight: Font.Medium
                                }
                                Label {
                                    visible: text !== ""
                                    text: modelData.subtitle
                                    color: Material.hintTextColor
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                            Button {
                                objectName: "icdRegisterAction" + index
                                visible: modelData.action !== "" && !page.screenState.busy
                                highlighted: true
                                text: modelData.action === "seed" ? qsTr("icdRegister.seedAction") : qsTr("icdRegister.enableAction")
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                onClicked: modelData.action === "seed" ? page.screenState.seedUpload(modelData.id) : page.screenState.enableUpload(modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
