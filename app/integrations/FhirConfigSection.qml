import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The FHIR practice system's key, trusted host, ICD text mode, billing abbreviations, URL
// protocol, diagnosis box and connection test; then its test send.
ColumnLayout {
    id: root
    required property var section
    spacing: 10

    readonly property color okColor: Theme.success
    readonly property color mutedColor: Theme.grey700
    readonly property color errorColor: Material.color(Material.Red)

    // Set while the page shows this card: its first field takes the focus once loaded.
    property bool active: false
    readonly property bool ready: active && !section.loading
    onReadyChanged: if (ready)
        apiKeyField.forceActiveFocus()

    Connections {
        target: root.section
        function onApiKeySaved() {
            apiKeyField.text = "";
        }
    }

    BusyIndicator {
        visible: root.section.loading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }

    ColumnLayout {
        visible: !root.section.loading
        Layout.fillWidth: true
        spacing: 10

        TextField {
            id: apiKeyField
            objectName: "fhirApiKey"
            placeholderText: root.section.apiKeyStored ? qsTr("fhir.config.apiKey") + " \u2022\u2022\u2022\u2022" : qsTr("fhir.config.apiKey")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase
            leftPadding: 36
            Layout.fillWidth: true
            onAccepted: saveKeyButton.clicked()
            AppIcon {
                name: "vpn_key"
                size: 18
                color: root.mutedColor
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        TextField {
            objectName: "fhirTrustedHost"
            placeholderText: qsTr("fhir.config.trustedHost") + " (https://praxisserver.local:16567/fhir)"
            text: root.section.trustedHost
            onTextEdited: root.section.trustedHost = text
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Layout.fillWidth: true
            onAccepted: saveKeyButton.clicked()
        }
        Label {
            text: qsTr("fhir.config.trustedHostHint")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        IconTextButton {
            id: saveKeyButton
            objectName: "fhirSaveKey"
            iconName: "save"
            text: qsTr("common.save")
            busy: root.section.savingApiKey
            enabled: !root.section.savingApiKey
            onClicked: root.section.saveApiKey(apiKeyField.text)
        }

        Label {
            text: qsTr("fhir.config.icdDescriptionMode")
            font.weight: Font.Medium
        }
        Label {
            text: qsTr("fhir.config.icdDescriptionModeHint")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        TabBar {
            objectName: "fhirIcdMode"
            Layout.fillWidth: true
            currentIndex: root.section.icdMode
            // The shown segment follows the stored mode, so a failed save leaves it as it was.
            TabButton {
                text: qsTr("fhir.config.icdModeBoth")
                onClicked: root.section.chooseIcdMode(0)
            }
            TabButton {
                text: qsTr("fhir.config.icdModeDisplayOnly")
                onClicked: root.section.chooseIcdMode(1)
            }
            TabButton {
                text: qsTr("fhir.config.icdModeTextOnly")
                onClicked: root.section.chooseIcdMode(2)
            }
        }

        Label {
            text: qsTr("fhir.config.billingKuerzel")
            font.weight: Font.Medium
        }
        Label {
            text: qsTr("fhir.config.billingKuerzelHint")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                objectName: "fhirEbmKuerzel"
                placeholderText: qsTr("fhir.config.ebmKuerzel") + " (LZ)"
                text: root.section.ebmKuerzel
                onTextEdited: root.section.ebmKuerzel = text
                onAccepted: root.section.saveKuerzel()
                Layout.fillWidth: true
            }
            TextField {
                objectName: "fhirPrivatKuerzel"
                placeholderText: qsTr("fhir.config.privatKuerzel") + " (GO)"
                text: root.section.privatKuerzel
                onTextEdited: root.section.privatKuerzel = text
                onAccepted: root.section.saveKuerzel()
                Layout.fillWidth: true
            }
            IconTextButton {
                iconName: "save"
                text: qsTr("common.save")
                onClicked: root.section.saveKuerzel()
            }
        }

        Pane {
            Layout.fillWidth: true
            Material.elevation: 1
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                RowLayout {
                    AppIcon {
                        name: root.section.apiKeyStored ? "check_circle" : "cancel"
                        color: root.section.apiKeyStored ? root.okColor : root.mutedColor
                    }
                    Label {
                        objectName: "fhirDiagApiKey"
                        text: root.section.apiKeyStored ? qsTr("fhir.config.diagApiKeyPresent") : qsTr("fhir.config.diagApiKeyMissing")
                    }
                }
                RowLayout {
                    objectName: "fhirProtocolStatus"
                    visible: root.section.protocolChecked
                    AppIcon {
                        name: root.section.protocolRegistered ? "check_circle" : "cancel"
                        color: root.section.protocolRegistered ? root.okColor : root.mutedColor
                    }
                    Label {
                        text: root.section.protocolRegistered ? qsTr("fhir.config.registrationRegistered") : qsTr("fhir.config.registrationMissing")
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppIcon {
                        name: root.section.contextRow.kind === "none" ? "hourglass_empty" : root.section.contextRow.kind === "expired" ? "error" : "check_circle"
                        color: root.section.contextRow.kind === "none" ? root.mutedColor : root.section.contextRow.kind === "expired" ? root.errorColor : root.okColor
                    }
                    Label {
                        objectName: "fhirDiagContext"
                        text: root.section.contextRow.text
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppIcon {
                        name: root.section.exportRow.kind === "none" ? "info" : root.section.exportRow.kind === "failed" ? "error" : "check_circle"
                        color: root.section.exportRow.kind === "none" ? root.mutedColor : root.section.exportRow.kind === "failed" ? root.errorColor : root.okColor
                    }
                    TextEdit {
                        objectName: "fhirDiagExport"
                        text: root.section.exportRow.text
                        readOnly: true
                        selectByMouse: true
                        activeFocusOnPress: false
                        wrapMode: Text.Wrap
                        color: Material.foreground
                        Layout.fillWidth: true
                    }
                    IconButton {
                        visible: root.section.exportRow.kind === "failed"
                        iconName: "content_copy"
                        toolTipText: qsTr("common.copy")
                        onClicked: root.section.copyExportMessage()
                    }
                }
            }
        }

        RowLayout {
            IconTextButton {
                objectName: "fhirRegisterProtocol"
                iconName: "link"
                text: qsTr("fhir.config.registerProtocol")
                busy: root.section.registering
                enabled: !root.section.registering
                onClicked: root.section.registerProtocol()
            }
            IconTextButton {
                objectName: "fhirTestConnection"
                iconName: "wifi_tethering"
                text: qsTr("fhir.config.testConnection")
                busy: root.section.testing
                enabled: root.section.canTest
                onClicked: root.section.testConnection()
            }
        }

        MenuSeparator {
            Layout.fillWidth: true
        }
        FhirTestSendSection {
            testSend: root.section.testSend
            Layout.fillWidth: true
        }
    }
}
