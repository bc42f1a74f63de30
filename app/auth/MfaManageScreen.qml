import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/mfa-setup": the user's second factors, TOTP enrolment and removal.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("MfaManageScreen")

    objectName: "page:/mfa-setup"
    background: null
    header: GradientAppBar {
        title: qsTr("mfa.manage")
        maxContentWidth: 800
        IconButton {
            objectName: "logoutButton"
            iconName: "logout"
            toolTipText: qsTr("common.logout")
            onClicked: page.screenState.logout()
        }
    }

    readonly property bool busy: page.screenState.isLoading

    ScreenColumn {
        anchors.fill: parent
        onPulledDown: page.screenState.loadFactors()

        Label {
            text: qsTr("mfa.registeredFactors")
            font.pixelSize: Theme.textSizeHeadline
            font.bold: true
        }

        BusyIndicator {
            visible: page.busy && page.screenState.factors.length === 0
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "noFactors"
            visible: !page.busy && page.screenState.factors.length === 0 && !page.screenState.enrolling
            text: qsTr("mfa.noFactorsRegistered")
        }
        Repeater {
            model: page.screenState.factors
            Rectangle {
                required property var modelData
                objectName: "factorCard:" + modelData.id
                Layout.fillWidth: true
                implicitHeight: 68
                color: "white"
                radius: 8
                border.color: Theme.grey300
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: Theme.spacingSection
                    AppIcon {
                        name: "key"
                        color: Theme.grey700
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Label {
                            text: modelData.name ? modelData.name : qsTr("mfa.unnamedFactor")
                            font.bold: true
                            Layout.fillWidth: true
                        }
                        Label {
                            text: qsTr("mfa.factorStatus") + " " + modelData.status
                            color: Theme.grey700
                        }
                    }
                    IconButton {
                        objectName: "removeFactor:" + modelData.id
                        iconName: "delete"
                        iconColor: Theme.error
                        toolTipText: qsTr("mfa.removeFactor")
                        onClicked: {
                            confirmRemoval.factorId = modelData.id;
                            confirmRemoval.open();
                        }
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "addForm"
            visible: page.screenState.showAddForm && !page.screenState.enrolling
            onVisibleChanged: if (visible)
                friendlyNameField.forceActiveFocus()
            Layout.fillWidth: true
            Label {
                text: qsTr("mfa.addNewFactor")
                font.bold: true
            }
            TextField {
                id: friendlyNameField
                objectName: "friendlyNameField"
                placeholderText: qsTr("mfa.friendlyNameOptional") + " — " + qsTr("mfa.friendlyNameHint")
                text: page.screenState.friendlyName
                onTextEdited: page.screenState.friendlyName = text
                onAccepted: page.screenState.startEnrollment()
                Layout.fillWidth: true
            }
            RowLayout {
                Button {
                    objectName: "cancelAddForm"
                    flat: true
                    text: qsTr("common.cancel")
                    onClicked: page.screenState.closeAddForm()
                }
                Button {
                    objectName: "startEnrollment"
                    highlighted: true
                    enabled: !page.busy
                    text: qsTr("common.next")
                    onClicked: page.screenState.startEnrollment()
                }
            }
        }

        ColumnLayout {
            objectName: "enrollmentPanel"
            visible: page.screenState.enrolling && page.screenState.hasEnrollment
            spacing: Theme.spacingWide
            Layout.fillWidth: true

            Label {
                objectName: "enrollmentUnreadable"
                visible: !page.screenState.enrollmentReadable
                text: qsTr("error.unexpected")
                color: Theme.error
            }

            ColumnLayout {
                objectName: "setupDone"
                visible: page.screenState.enrollmentReadable && page.screenState.setupComplete
                spacing: Theme.spacingWide
                Layout.fillWidth: true
                AppIcon {
                    name: "check_circle"
                    size: 48
                    color: Theme.green800
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: qsTr("mfa.setupComplete")
                    font.pixelSize: 22
                    font.bold: true
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: qsTr("mfa.setupCompleteDesc")
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                BusyButton {
                    objectName: "finishSetup"
                    text: qsTr("mfa.backToPatientPage")
                    onClicked: page.screenState.finishSetup()
                }
            }

            ColumnLayout {
                objectName: "setupView"
                visible: page.screenState.enrollmentReadable && !page.screenState.setupComplete
                onVisibleChanged: if (visible)
                    codeField.forceActiveFocus()
                spacing: Theme.spacingWide
                Layout.fillWidth: true
                Label {
                    text: qsTr("mfa.setupAuthenticator")
                    font.pixelSize: Theme.textSizeHeadline
                    font.bold: true
                }
                Label {
                    text: qsTr("mfa.setupInstructions")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Rectangle {
                    color: "white"
                    border.color: Theme.grey300
                    radius: 8
                    Layout.preferredWidth: 224
                    Layout.preferredHeight: 224
                    Layout.alignment: Qt.AlignHCenter
                    Image {
                        id: qrImage
                        objectName: "qrCode"
                        anchors.centerIn: parent
                        width: 200
                        height: 200
                        source: page.screenState.qrImage
                        smooth: false
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        running: qrImage.status === Image.Loading
                        visible: running
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        text: qsTr("mfa.secretKey")
                    }
                    TextEdit {
                        objectName: "secretText"
                        text: page.screenState.secret
                        readOnly: true
                        selectByMouse: true
                        font.family: "monospace"
                    }
                    IconButton {
                        objectName: "copySecret"
                        iconName: "content_copy"
                        toolTipText: qsTr("mfa.copySecretKey")
                        onClicked: page.screenState.copySecret()
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
                TextField {
                    id: codeField
                    objectName: "codeField"
                    placeholderText: qsTr("mfa.verificationCode") + " — " + qsTr("mfa.verificationCodeHint")
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 6
                    text: page.screenState.code
                    onTextEdited: page.screenState.code = text
                    onAccepted: page.screenState.verifyEnrollment()
                    Layout.fillWidth: true
                }
                BusyButton {
                    objectName: "verifyAndEnable"
                    text: qsTr("mfa.verifyAndEnable")
                    busy: page.busy
                    onClicked: page.screenState.verifyEnrollment()
                }
                Button {
                    objectName: "cancelSetup"
                    flat: true
                    text: qsTr("mfa.cancelSetup")
                    Material.foreground: Theme.grey700
                    onClicked: page.screenState.cancelSetup()
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }

        ErrorLine {
            objectName: "errorMessage"
            text: page.screenState.errorMessage
        }

        IconTextButton {
            objectName: "addFactorButton"
            visible: !page.screenState.enrolling && !page.screenState.showAddForm
            enabled: !page.busy
            iconName: "add"
            text: qsTr("mfa.addNewFactor")
            onClicked: page.screenState.openAddForm()
        }

        BusyIndicator {
            visible: page.busy && page.screenState.factors.length > 0
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
    }

    Dialog {
        id: confirmRemoval
        objectName: "confirmRemoval"
        property string factorId
        modal: true
        anchors.centerIn: Overlay.overlay
        width: Math.min(460, page.width - 32)
        title: qsTr("mfa.unenrollConfirmTitle")
        // A layout, not a width binding to availableWidth: that one loops through the
        // dialog's implicit height while the page is laid out.
        ColumnLayout {
            anchors.fill: parent
            Label {
                text: qsTr("mfa.unenrollConfirmDesc")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "confirmRemovalCancel"
                flat: true
                text: qsTr("common.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
            Button {
                objectName: "confirmRemovalAccept"
                flat: true
                text: qsTr("mfa.unenrollButton")
                Material.foreground: Theme.error
                Material.accent: Theme.error
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
            }
        }
        onAccepted: page.screenState.removeFactor(factorId)
    }
}
