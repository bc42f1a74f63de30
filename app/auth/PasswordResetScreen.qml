import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// "/forgot-password": asks the backend to send a password-reset link.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("PasswordResetScreen")

    objectName: "page:/forgot-password"
    background: null
    header: GradientAppBar {
        title: qsTr("forgotPassword.title")
        maxContentWidth: 800
        onBackRequested: page.screenState.backToLogin()
        LanguageMenu {
            services: page.services
        }
    }

    ScreenColumn {
        anchors.fill: parent

        AppIcon {
            name: "lock_reset"
            size: 48
            color: Theme.grey700
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Passwort vergessen?"
            font.pixelSize: 24
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Geben Sie Ihre E-Mail-Adresse ein und wir senden Ihnen einen Link zum Zurücksetzen Ihres Passworts."
            color: Theme.grey700
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }

        ColumnLayout {
            objectName: "resetForm"
            visible: !page.screenState.emailSent
            spacing: 14
            Layout.fillWidth: true

            TextField {
                id: emailField
                objectName: "emailField"
                placeholderText: "E-Mail"
                onTextEdited: page.screenState.email = text
                onAccepted: page.screenState.sendResetLink()
                Layout.fillWidth: true
            }
            FieldError {
                objectName: "emailError"
                key: page.screenState.emailError
            }
            ErrorLine {
                objectName: "errorMessage"
                text: page.screenState.errorMessage
            }
            BusyButton {
                objectName: "sendResetLink"
                text: "LINK ZUM ZURÜCKSETZEN SENDEN"
                busy: page.screenState.isLoading
                onClicked: page.screenState.sendResetLink()
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Label {
                    text: "Erinnern Sie sich an Ihr Passwort?"
                }
                Button {
                    objectName: "backToLogin"
                    flat: true
                    text: "Login"
                    onClicked: page.screenState.backToLogin()
                }
            }
        }

        ColumnLayout {
            objectName: "resetSent"
            visible: page.screenState.emailSent
            spacing: 14
            Layout.fillWidth: true

            AppIcon {
                name: "check_circle"
                size: 48
                color: Theme.green800
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: "Link zum Zurücksetzen gesendet!"
                font.bold: true
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: "Bitte überprüfen Sie Ihre E-Mails und folgen Sie den Anweisungen, um Ihr Passwort zurückzusetzen."
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            BusyButton {
                objectName: "resetBackToLogin"
                text: "Zurück zum Login"
                onClicked: page.screenState.backToLogin()
            }
        }
    }
    StackView.onActivated: emailField.forceActiveFocus()
}
