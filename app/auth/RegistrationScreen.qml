import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// "/register": creates an account on the hosted backend.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("RegistrationScreen")

    objectName: "page:/register"
    background: null
    header: GradientAppBar {
        title: qsTr("auth.createAccountTitle")
        maxContentWidth: 800
        onBackRequested: page.screenState.backToLogin()
        LanguageMenu {
            services: page.services
        }
    }

    ScreenColumn {
        anchors.fill: parent

        ProductLogo {
        }

        TextField {
            id: emailField
            objectName: "emailField"
            placeholderText: qsTr("auth.email")
            onTextEdited: page.screenState.email = text
            onAccepted: page.screenState.registerAccount()
            Layout.fillWidth: true
        }
        FieldError {
            objectName: "emailError"
            key: page.screenState.emailError
        }

        TextField {
            objectName: "confirmEmailField"
            placeholderText: qsTr("auth.confirmEmail")
            onTextEdited: page.screenState.confirmEmail = text
            onAccepted: page.screenState.registerAccount()
            Layout.fillWidth: true
        }
        FieldError {
            objectName: "confirmEmailError"
            key: page.screenState.confirmEmailError
        }

        PasswordField {
            objectName: "passwordField"
            placeholderText: qsTr("auth.password")
            obscured: page.screenState.obscurePassword
            onTextEdited: page.screenState.password = text
            onToggled: page.screenState.obscurePassword = !page.screenState.obscurePassword
            onAccepted: page.screenState.registerAccount()
        }
        Label {
            visible: page.screenState.passwordError.length === 0
            text: "Passwort muss mindestens 8 Zeichen lang sein"
            color: Theme.grey700
            font.pixelSize: Theme.textSizeSmall
        }
        FieldError {
            objectName: "passwordError"
            key: page.screenState.passwordError
        }

        PasswordField {
            objectName: "confirmPasswordField"
            placeholderText: qsTr("auth.confirmPassword")
            obscured: page.screenState.obscureConfirmPassword
            onTextEdited: page.screenState.confirmPassword = text
            onToggled: page.screenState.obscureConfirmPassword = !page.screenState.obscureConfirmPassword
            onAccepted: page.screenState.registerAccount()
        }
        FieldError {
            objectName: "confirmPasswordError"
            key: page.screenState.confirmPasswordError
        }

        ErrorLine {
            objectName: "errorMessage"
            text: page.screenState.errorMessage
        }

        BusyButton {
            objectName: "registerSubmit"
            text: qsTr("auth.registerButton")
            busy: page.screenState.isLoading
            onClicked: page.screenState.registerAccount()
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Label {
                text: qsTr("auth.alreadyHaveAccount")
            }
            Button {
                objectName: "backToLogin"
                flat: true
                text: qsTr("auth.login")
                onClicked: page.screenState.backToLogin()
            }
        }
    }
    StackView.onActivated: emailField.forceActiveFocus()
}
