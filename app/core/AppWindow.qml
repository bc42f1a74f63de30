import QtQuick
import QtQuick.Controls

// The app shell: one window over the page background, showing the navigator's stack.
ApplicationWindow {
    id: window
    required property var navigator

    width: 1280
    height: 800
    visible: true
    title: "Tirva"

    function pageFor(name, args) {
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

    Connections {
        target: window.navigator
        function onPushed(name, args) { stack.push(window.pageFor(name, args)) }
        function onReplacedTop(name, args) { stack.replace(window.pageFor(name, args)) }
        function onPoppedTop() { stack.pop() }
    }
}
