import QtQuick
import QtQuick.Controls
import Tirva.Auth
import Tirva.Ui

// The app shell: one window over the page background, showing the navigator's stack.
ApplicationWindow {
    id: window
    required property var navigator
    // Makes the state of the "/" page; without one (screen tests) "/" shows its placeholder.
    property var authGateFactory: null
    // The screens' services (ScreenServices); without it the screens show their placeholders.
    property var services: null

    width: 1280
    height: 800
    visible: true
    title: "Tirva"

    // Pages made in code, by route name.
    readonly property var screens: ({
        "/": function (args) {
            return window.authGateFactory
                ? authGate.createObject(null, { gate: window.authGateFactory.create(),
                                                navigator: window.navigator })
                : null
        },
        // Until the consultation screen comes, a patient opens on its placeholder.
        "/conversation": function (args) {
            return placeholder.createObject(null, { routeName: "/conversation",
                                                    screenName: "ConversationPage",
                                                    canGoBack: true })
        }
    })

    // The routes whose screens are QML files. A page gets the services and the route's
    // arguments as its initial properties.
    readonly property var screenPages: ({
        "/login": "qrc:/Tirva/Auth/LoginScreen.qml",
        "/register": "qrc:/Tirva/Auth/RegistrationScreen.qml",
        "/forgot-password": "qrc:/Tirva/Auth/PasswordResetScreen.qml",
        "/mfa": "qrc:/Tirva/Auth/MfaVerifyScreen.qml",
        "/mfa-setup": "qrc:/Tirva/Auth/MfaManageScreen.qml",
        "/home": "qrc:/Tirva/Patients/PatientListScreen.qml"
    })

    function pageFor(name, args) {
        const make = window.screens[name]
        const made = make ? make(args) : null
        if (made)
            return made
        const url = window.screenPages[name]
        if (url && window.services) {
            const component = Qt.createComponent(url)
            if (component.status === Component.Ready)
                return component.createObject(null, { services: window.services, routeArguments: args })
            console.warn("Cannot load " + url + ": " + component.errorString())
        }
        return placeholder.createObject(null, {
            routeName: name,
            screenName: window.navigator.screenFor(name, args),
            canGoBack: window.navigator.depth > 1
        })
    }

    Component {
        id: authGate
        AuthGate {}
    }

    Component {
        id: placeholder
        PlaceholderPage {
            onBackRequested: window.navigator.pop()
        }
    }

    GradientPageBackground {
        anchors.fill: parent

        StackView {
            id: stack
            objectName: "routeStack"
            anchors.fill: parent
        }
    }

    ToastHost { services: window.services }

    Connections {
        target: window.navigator
        function onPushed(name, args) { stack.push(window.pageFor(name, args)) }
        function onReplacedTop(name, args) { stack.replace(window.pageFor(name, args)) }
        function onPoppedTop() { stack.pop() }
        function onReplacedAll(name, args) { stack.clear(); stack.push(window.pageFor(name, args)) }
    }
}
