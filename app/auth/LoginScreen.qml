import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// "/login": sign-in with e-mail and password, the language menu and the update banner.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("LoginScreen")

    objectName: "page:/login"
    background: null
    header: GradientAppBar {
        title: qsTr("auth.login")
        maxContentWidth: 800
        LanguageMenu {
            services: page.services
        }
    }

    ScreenColumn {
        anchors.fill: parent

        Pane {
            objectName: "updateBanner"
            visible: page.screenState.updateVisible
            Layout.fillWidth: true
            background: Rectangle {
                color: Theme.primaryContainer
                radius: 8
                border.color: Theme.primaryOutline
            }
            RowLayout {
                anchors.fill: parent
                spacing: Theme.spacingWide
                ColumnLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "updateTitle"
                        text: page.screenState.updateTitle
                        font.bold: true
                    }
                    Label {
                        visible: text.length > 0
                        text: page.screenState.updateNotes
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    TextEdit {
                        objectName: "updateAddress"
                        visible: !page.screenState.updateInstallable
                        text: page.screenState.updateAddress.length > 0 ? I18n.withParams(qsTr("update.manualInstall"), {
                                "address": page.screenState.updateAddress
                            }) : qsTr("update.manualInstallUnknown")
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                Button {
                    objectName: "updateDownload"
                    visible: page.screenState.updateInstallable
                    text: "Download"
                    onClicked: page.screenState.downloadUpdate()
                }
                IconButton {
                    objectName: "updateClose"
                    iconName: "close"
                    toolTipText: qsTr("common.close")
                    onClicked: page.screenState.dismissUpdate()
                }
            }
        }

        ProductLogo {
        }

        TextField {
            id: emailField
            objectName: "emailField"
            placeholderText: qsTr("auth.email")
            text: page.screenState.email
            onTextEdited: page.screenState.email = text
            onAccepted: page.screenState.signIn()
            Layout.fillWidth: true
        }
        FieldError {
            objectName: "emailError"
            key: page.screenState.emailError
        }

        PasswordField {
            objectName: "passwordField"
            placeholderText: qsTr("auth.password")
            obscured: page.screenState.obscurePassword
            onTextEdited: page.screenState.password = text
            onToggled: page.screenState.obscurePassword = !page.screenState.obscurePassword
            onAccepted: page.screenState.signIn()
        }
        FieldError {
            objectName: "passwordError"
            key: page.screenState.passwordError
        }

        ErrorLine {
            objectName: "errorMessage"
            text: page.screenState.errorMessage
        }

        BusyButton {
            objectName: "loginButton"
            text: qsTr("auth.loginButton")
            busy: page.screenState.isLoading
            onClicked: page.screenState.signIn()
        }

        Button {
            objectName: "forgotPasswordButton"
            flat: true
            text: qsTr("auth.forgotPassword")
            onClicked: page.screenState.openPasswordReset()
            Layout.alignment: Qt.AlignHCenter
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Label {
                text: qsTr("auth.dontHaveAccount")
            }
            Button {
                objectName: "registerButton"
                flat: true
                text: qsTr("auth.register")
                onClicked: page.screenState.openRegistration()
            }
        }
    }

    FactorChooser {
        id: chooser
        objectName: "factorChooser"
        factors: page.screenState.factorChoices
        // A click beside it does not cancel the sign-in; Escape does.
        closePolicy: Popup.CloseOnEscape
        showCancel: true
        description: qsTr("mfa.selectDeviceDesc")
        onChosen: index => page.screenState.chooseFactor(index)
        onCancelled: page.screenState.chooseFactor(-1)
    }

    Connections {
        target: page.screenState
        function onFactorChoicesChanged() {
            if (page.screenState.factorChoices.length > 0)
                chooser.open();
        }
    }
    StackView.onActivated: emailField.forceActiveFocus()
}
