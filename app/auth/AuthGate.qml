import QtQuick
import QtQuick.Controls

// The first route: blank while the gate decides, then, after the frame that shows the
// decided (transparent) page, it replaces itself with the decided route. A decision known at
// once (no stored session, or one at aal2 far from expiry) leaves as soon as the push that made
// the page is over.
Page {
    id: page
    required property var gate
    required property var navigator
    property bool hasLeft: false

    objectName: "page:/"
    background: null

    Component.onCompleted: {
        page.gate.start();
        if (!page.gate.isLoading)
            Qt.callLater(page.leave);
    }

    Connections {
        target: page.gate
        // Without a window yet the page is still being placed; its first frame follows.
        function onDecided() {
            if (page.Window.window)
                page.Window.window.requestUpdate();
        }
    }

    Connections {
        target: page.Window.window
        enabled: !page.gate.isLoading && !page.hasLeft
        function onFrameSwapped() {
            page.leave();
        }
    }

    function leave() {
        if (page.hasLeft)
            return;
        page.hasLeft = true;
        page.gate.leave(page.navigator);
    }
}
