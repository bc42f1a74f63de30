import QtQuick
import QtQuick.Controls
import Tirva.Auth
import Tirva.Shell
import Tirva.Ui

// The app shell: one window over the page background, showing the navigator's stack. The
// stack makes each page from its component and destroys it when it leaves for good; the
// page's state goes with it.
ApplicationWindow {
    id: window
    required property var navigator
    // Makes the state of the "/" page; without one (screen tests) "/" shows its placeholder.
    property var authGateFactory: null
    // The screens' services (ScreenServices); without it the screens show their placeholders.
    property var services: null
    // Opens the window-selection dialog for the hotkey flow (WindowSelectionPresenter).
    property var windowSelection: null

    width: 1280
    height: 800
    visible: true
    title: "Tirva"
    // The frame's locale follows the language ("de" or "fr"): the toolkit's texts and formats.
    locale: window.services ? window.services.locale : Qt.locale("de") // qmllint disable type

    // Pages made in code, by route name: their component and initial properties.
    readonly property var screens: ({
            "/": function (args) {
                return window.authGateFactory ? {
                    "component": authGate,
                    "properties": {
                        "gate": window.authGateFactory.create(),
                        "navigator": window.navigator
                    }
                } : null;
            }
        })

    function pageFor(name, args) {
        const make = window.screens[name];
        const made = make ? make(args) : null;
        if (made)
            return made;
        // The route table names the screen and its file (the group configuration without its
        // arguments shows the sequence builder's). A screen whose state nobody provides (a
        // screen test composing only some screens) shows the placeholder, not a broken page.
        const screen = window.navigator ? window.navigator.screenFor(name, args) : "";
        const url = window.navigator ? window.navigator.pageFor(name, args) : "";
        if (url && window.services && window.services.hasScreen(screen)) {
            const component = Qt.createComponent(url);
            if (component.status === Component.Ready)
                return {
                    "component": component,
                    "properties": {
                        "services": window.services,
                        "routeArguments": args
                    }
                };
            console.warn("Cannot load " + url + ": " + component.errorString());
        }
        return {
            "component": placeholder,
            "properties": {
                "routeName": name,
                "screenName": window.navigator.screenFor(name, args)
            }
        };
    }

    // Puts the route's page on the stack with `place` and ties its state to the page.
    function show(place, name, args) {
        const made = window.pageFor(name, args);
        const page = place(made.component, made.properties);
        const state = made.properties.gate || page.screenState;
        if (state)
            PageStates.keepWithPage(state, page);
    }

    Component {
        id: authGate
        AuthGate {
        }
    }

    Component {
        id: placeholder
        PlaceholderPage {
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

    ToastHost {
        services: window.services
    }

    DialogHost {
        anchors.fill: parent
        services: window.services
    }

    WindowSelectionHost {
        anchors.fill: parent
        presenter: window.windowSelection
    }

    Connections {
        target: window.navigator
        function onPushed(name, args) {
            window.show((component, properties) => stack.push(component, properties), name, args);
        }
        function onReplacedTop(name, args) {
            // The gate draws nothing: the page that replaces it comes without a transition.
            const operation = stack.currentItem instanceof AuthGate ? StackView.Immediate : StackView.ReplaceTransition;
            window.show((component, properties) => stack.replace(component, properties, operation), name, args);
        }
        function onReplacedRoutes(count, name, args) {
            window.show((component, properties) => stack.replace(stack.get(stack.depth - count, StackView.ForceLoad), component, properties), name, args);
        }
        function onPoppedTop() {
            stack.pop();
        }
        function onReplacedAll(name, args) {
            stack.clear();
            window.show((component, properties) => stack.push(component, properties), name, args);
        }
    }
}
