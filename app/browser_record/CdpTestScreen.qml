import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/cdp/test": the saved browser settings tried against the record's tab. The test fill asks
// first, naming the tab, so that test texts never land in a chart unseen. Escape leaves.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("CdpTestScreen")
    readonly property bool idle: !page.screenState.isLoading
    readonly property bool ready: page.idle && page.screenState.isConnected

    objectName: "page:/cdp/test"
    background: GradientPageBackground {
    }
    header: appBar
    Keys.onEscapePressed: page.services.navigator.pop()
    StackView.onActivated: connectButton.forceActiveFocus()

    Connections {
        target: page.screenState
        function onTestSendConfirmationRequested(title, address) {
            sendConfirm.message = qsTr("automation.browser.testSendAllFields") + "\n\n" + "Test texts will be written into every mapped field of this tab:\n" + (title.length > 0 ? title : "(untitled)") + "\n" + address;
            sendConfirm.open();
        }
    }

    GradientAppBar {
        id: appBar
        title: qsTr("automation.browser.testBrowserSending")
        maxContentWidth: 800
        IconButton {
            objectName: "openConfiguration"
            iconName: "settings"
            toolTipText: "Configuration"
            onClicked: page.screenState.openConfiguration()
        }
    }

    ConfirmDialog {
        id: sendConfirm
        objectName: "testSendConfirm"
        destructive: false
        confirmText: qsTr("common.confirm")
        onConfirmed: page.screenState.confirmTestSend()
        onDismissed: page.screenState.declineTestSend()
        onClosed: sendButton.forceActiveFocus()
    }

    component Card: Pane {
        default property alias content: inner.data
        property color tint: "white"
        Material.elevation: 1
        Material.background: tint
        padding: 16
        Layout.fillWidth: true
        ColumnLayout {
            id: inner
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: Theme.spacingWide
        }
    }
    component TestButton: IconTextButton {
        property color tone
        highlighted: true
        Material.accent: tone
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 800
        followsFocus: true

        Card {
            objectName: "connectionCard"
            tint: page.screenState.isConnected ? Theme.green50 : "white"
            RowLayout {
                spacing: Theme.spacingWide
                AppIcon {
                    name: page.screenState.isConnected ? "link" : "link_off"
                    color: page.screenState.isConnected ? Theme.green800 : Theme.neutral500
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "connectionStatus"
                        text: page.screenState.isConnected ? qsTr("automation.browser.connectedToBrowser") : qsTr("automation.browser.notConnected")
                        font.bold: true
                    }
                    Label {
                        visible: page.screenState.hasEmrUrl
                        text: qsTr("automation.browser.emrUrl") + ": " + page.screenState.emrUrl
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                }
                IconTextButton {
                    id: connectButton
                    objectName: "connectButton"
                    iconName: "refresh"
                    text: page.screenState.isConnected ? qsTr("automation.browser.reconnect") : qsTr("automation.browser.connectToBrowser")
                    enabled: page.idle
                    onClicked: page.screenState.connect()
                }
            }
        }

        Card {
            Label {
                text: qsTr("automation.browser.testActions")
                font.bold: true
            }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacingWide
                TestButton {
                    objectName: "testReadPatientName"
                    iconName: "person"
                    tone: Theme.blue700
                    text: qsTr("automation.browser.testReadPatientName")
                    enabled: page.ready
                    onClicked: page.screenState.testReadPatientName()
                }
                TestButton {
                    id: sendButton
                    objectName: "testSendAllFields"
                    iconName: "send"
                    tone: Theme.green700
                    text: qsTr("automation.browser.testSendAllFields")
                    enabled: page.ready
                    onClicked: page.screenState.testSend()
                }
                TestButton {
                    objectName: "testClickButton"
                    iconName: "touch_app"
                    tone: Theme.orange700
                    text: qsTr("automation.browser.testClickButton")
                    enabled: page.ready
                    onClicked: page.screenState.testSubmit()
                }
                TestButton {
                    objectName: "testReadEmail"
                    visible: page.screenState.canReadEmail
                    iconName: "mail"
                    tone: Theme.purple700
                    text: "Test Read Email"
                    enabled: page.ready
                    onClicked: page.screenState.testReadEmail()
                }
            }
        }

        Card {
            Layout.fillHeight: true
            Layout.minimumHeight: 240
            RowLayout {
                spacing: Theme.spacing
                AppIcon {
                    name: page.screenState.errorMessage.length > 0 ? "error" : "assignment"
                    color: page.screenState.errorMessage.length > 0 ? Theme.red800 : Material.primary
                }
                Label {
                    text: qsTr("automation.browser.testResults")
                    font.bold: true
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 220
                border.color: Theme.neutral300
                radius: 4
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: page.screenState.isLoading
                    running: visible
                }
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 8
                    visible: page.idle
                    TextArea {
                        objectName: "testResults"
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.family: "monospace"
                        font.pixelSize: Theme.textSizeBodyLarge
                        background: null
                        color: page.screenState.errorMessage.length > 0 ? Theme.red800 : Material.foreground
                        text: page.screenState.errorMessage.length > 0 ? page.screenState.errorMessage : page.screenState.successMessage.length > 0 ? page.screenState.successMessage : qsTr("automation.browser.noTestResultsYet")
                    }
                }
            }
        }

        Card {
            tint: Qt.rgba(Material.primary.r, Material.primary.g, Material.primary.b, 0.08)
            RowLayout {
                spacing: Theme.spacingWide
                AppIcon {
                    name: "info"
                    color: Material.primary
                }
                Label {
                    text: qsTr("automation.browser.edgeDebugCommand")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
