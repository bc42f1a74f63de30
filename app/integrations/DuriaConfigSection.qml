import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// The REST practice system's settings, login, practitioner, topic mapping and test send.
ColumnLayout {
    id: root
    required property var section
    spacing: 10

    // Set while the page shows this card: its first field takes the focus once loaded.
    property bool active: false
    readonly property bool ready: active && !section.loading
    onReadyChanged: if (ready)
        hostField.forceActiveFocus()

    Connections {
        target: root.section
        function onLoginSucceeded() {
            passwordField.text = "";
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

        Label {
            text: qsTr("api.config.duriaConfigTitle")
            font.weight: Font.Medium
        }
        Label {
            text: qsTr("api.config.duriaConfigHint")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            AppIcon {
                name: root.section.loggedIn ? "check_circle" : "error_outline"
                color: root.section.loggedIn ? Theme.success : Theme.grey700
            }
            Label {
                objectName: "duriaLoginState"
                text: root.section.loggedIn ? qsTr("api.config.duriaDiagLoggedIn") : qsTr("api.config.duriaDiagLoggedOut")
            }
        }
        RowLayout {
            visible: root.section.lastError !== ""
            Layout.fillWidth: true
            AppIcon {
                name: "error_outline"
                color: Material.color(Material.Red)
            }
            TextEdit {
                objectName: "duriaLastError"
                text: root.section.lastError
                readOnly: true
                selectByMouse: true
                wrapMode: Text.Wrap
                color: Material.color(Material.Red)
                Layout.fillWidth: true
            }
            IconButton {
                iconName: "content_copy"
                toolTipText: qsTr("common.copy")
                onClicked: {
                    clip.text = root.section.lastError;
                    clip.selectAll();
                    clip.copy();
                }
            }
            TextEdit {
                id: clip
                visible: false
            }
        }

        Label {
            text: qsTr("api.config.duriaConnectionSection")
            font.weight: Font.Medium
        }
        Label {
            text: qsTr("api.config.duriaSystemLabel")
        }
        TabBar {
            Layout.fillWidth: true
            currentIndex: root.section.useTestSystem ? 1 : 0
            onCurrentIndexChanged: root.section.useTestSystem = currentIndex === 1
            TabButton {
                text: qsTr("api.config.duriaSystemProd")
            }
            TabButton {
                text: qsTr("api.config.duriaSystemTest")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: hostField
                objectName: "duriaHost"
                placeholderText: qsTr("api.config.duriaHostLabel")
                text: root.section.host
                onTextEdited: root.section.host = text
                Layout.fillWidth: true
                Layout.preferredWidth: 3
                onAccepted: saveButton.clicked()
            }
            TextField {
                objectName: "duriaPort"
                placeholderText: "52773"
                text: root.section.port
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator {
                    regularExpression: /[0-9]*/
                }
                onTextEdited: root.section.port = text
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                onAccepted: saveButton.clicked()
            }
        }
        Label {
            text: qsTr("api.config.duriaServerHelper")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        CheckBox {
            objectName: "duriaInsecure"
            visible: root.section.insecureRemote
            text: qsTr("api.config.duriaInsecureLabel")
            checked: root.section.allowInsecureTransport
            onToggled: root.section.allowInsecureTransport = checked
        }
        RowLayout {
            visible: root.section.insecureRemote
            AppIcon {
                name: "warning"
                color: Material.color(Material.Orange)
            }
            Label {
                text: qsTr("api.config.duriaInsecureWarning")
                color: Material.color(Material.Orange)
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        // The update kept the stored practice-network address sending as before.
        RowLayout {
            objectName: "duriaPlainHttpCarriedOver"
            visible: root.section.plainHttpCarriedOver.length > 0
            AppIcon {
                name: "info"
                color: Material.color(Material.Blue)
            }
            Label {
                objectName: "duriaPlainHttpCarriedOverText"
                text: I18n.withParams(qsTr("api.config.duriaPlainHttpCarriedOver"), {
                        "address": root.section.plainHttpCarriedOver
                    })
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                objectName: "duriaPlainHttpCarriedOverClose"
                flat: true
                text: qsTr("common.close")
                onClicked: root.section.dismissPlainHttpNotice()
            }
        }
        ComboBox {
            objectName: "duriaEncoding"
            model: root.section.textEncodingLabels
            currentIndex: root.section.textEncoding
            onActivated: index => root.section.textEncoding = index
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("api.config.duriaTextEncodingHelper")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        Label {
            text: qsTr("api.config.duriaCredentialsSection")
            font.weight: Font.Medium
        }
        TextField {
            objectName: "duriaUsername"
            placeholderText: qsTr("api.config.duriaUsernameLabel")
            text: root.section.username
            onTextEdited: root.section.username = text
            Layout.fillWidth: true
            onAccepted: saveButton.clicked()
        }
        TextField {
            id: passwordField
            objectName: "duriaPassword"
            placeholderText: root.section.passwordStored ? qsTr("api.config.duriaPasswordStored") : qsTr("api.config.duriaPasswordLabel")
            echoMode: TextInput.Password
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            Layout.fillWidth: true
            onAccepted: saveButton.clicked()
        }
        Label {
            text: qsTr("api.config.duriaSecretsHint")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        ComboBox {
            objectName: "duriaPractitioner"
            model: root.section.practitionerOptions
            textRole: "label"
            currentIndex: root.section.practitionerIndex
            onActivated: index => root.section.practitionerIndex = index
            Layout.fillWidth: true
        }
        Label {
            visible: !root.section.hasPractitioners
            text: qsTr("api.config.duriaPractitionerHelper")
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        BusyButton {
            id: saveButton
            objectName: "duriaSaveConnect"
            text: qsTr("api.config.duriaSaveConnect")
            busy: root.section.saving || root.section.fetching
            onClicked: if (enabled)
                root.section.saveAndConnect(passwordField.text)
        }

        MenuSeparator {
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("api.config.duriaMappingTitle")
            font.weight: Font.Medium
        }
        Label {
            text: qsTr("api.config.duriaMappingHint")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            visible: !root.section.hasTopics
            text: qsTr("api.config.duriaMappingNoTopics")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Repeater {
            model: root.section.hasTopics ? root.section.mappingRows : []
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Label {
                    text: modelData.label
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                }
                AppIcon {
                    name: "arrow_forward"
                }
                ComboBox {
                    model: modelData.unknown ? root.section.topicOptions.concat([modelData.unknown]) : root.section.topicOptions
                    currentIndex: modelData.unknown ? root.section.topicOptions.length : modelData.index
                    onActivated: index => {
                        if (index < root.section.topicOptions.length)
                            root.section.mapCategory(modelData.key, index);
                    }
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                }
            }
        }
        MenuSeparator {
            Layout.fillWidth: true
        }
        RowLayout {
            objectName: "duriaProtocolStatus"
            visible: root.section.protocolChecked
            AppIcon {
                name: "link"
            }
            Label {
                text: qsTr("fhir.config.registrationStatus") + ": " + (root.section.protocolRegistered ? qsTr("fhir.config.registrationRegistered") : qsTr("fhir.config.registrationMissing"))
            }
        }
        MenuSeparator {
            Layout.fillWidth: true
        }
        DuriaTestSendSection {
            testSend: root.section.testSend
            Layout.fillWidth: true
        }
    }
}
