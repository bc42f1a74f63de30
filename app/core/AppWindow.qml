import QtQuick
import QtQuick.Controls

// The app shell: one window over the page background, showing the navigator's stack.
ApplicationWindow {
    id: window
    required property var navigator
    // The screens' services (ScreenServices); without it every route shows its placeholder.
    property var services: null

    width: 1280
    height: 800
    visible: true
    title: "Tirva"

    // The routes whose screens are built, by route name. A page gets the services and the
    // route's arguments as its initial properties.
    readonly property var screenPages: ({
        "/login": "LoginScreen.qml",
        "/register": "RegistrationScreen.qml",
        "/forgot-password": "PasswordResetScreen.qml",
        "/mfa": "MfaVerifyScreen.qml",
        "/mfa-setup": "MfaManageScreen.qml"
    })

    function pageFor(name, args) {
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
