import QtQuick
import QtQuick.Controls

// The app shell: one window over the page background, showing the navigator's stack.
ApplicationWindow {
    id: window
    required property var navigator
    // Makes the state of the "/" page; without one (screen tests) "/" shows its placeholder.
    property var authGateFactory: null

    width: 1280
    height: 800
    visible: true
    title: "Tirva"

    // The screens built so far, by route name; every other route shows its placeholder.
    readonly property var screens: ({
        "/": function (args) {
            return window.authGateFactory
                ? authGate.createObject(null, { gate: window.authGateFactory.create(),
                                                navigator: window.navigator })
                : null
        }
    })

    function pageFor(name, args) {
        const make = window.screens[name]
        const page = make ? make(args) : null
        if (page)
            return page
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

    Connections {
        target: window.navigator
        function onPushed(name, args) { stack.push(window.pageFor(name, args)) }
        function onReplacedTop(name, args) { stack.replace(window.pageFor(name, args)) }
        function onPoppedTop() { stack.pop() }
    }
}
