import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// The send control: a click, or the Enter key while it has the focus, sends the documentation;
// dragged to the right it uncovers "report.slideToSend" and, released past half its path,
// starts the report e-mail instead. Filled blue while the documentation holds something to send,
// white otherwise; it takes a press in both looks.
Item {
    id: control
    property var screenState: null
    readonly property var send: screenState ? screenState.send : null
    readonly property bool filled: !!send && send.hasSendableDocumentation
    readonly property color accent: Theme.liveBlue
    // The strip and the button's shift follow the progress with a short animation.
    property real shownProgress: send ? send.slideProgress : 0
    Behavior on shownProgress  {
        NumberAnimation {
            duration: 100
        }
    }

    objectName: "sendControl"
    implicitWidth: Math.max(button.implicitWidth, slideText.implicitWidth + 32)
    implicitHeight: 48
    clip: true

    Rectangle {
        objectName: "slideStrip"
        anchors.fill: parent
        radius: height / 2
        visible: control.shownProgress > 0
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: Qt.rgba(control.accent.r, control.accent.g, control.accent.b, Math.round(control.shownProgress * 200) / 255)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(control.accent.r, control.accent.g, control.accent.b, Math.round(control.shownProgress * 100) / 255)
            }
        }

        Row {
            id: slideText
            readonly property color tint: Qt.rgba(1, 1, 1, Math.round(control.shownProgress * 255) / 255)
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing
            AppIcon {
                name: "forward_to_inbox"
                size: 20
                color: slideText.tint
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: qsTr("report.slideToSend")
                color: slideText.tint
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    AbstractButton {
        id: button
        objectName: "sendButton"
        x: control.shownProgress * 120
        width: control.width
        height: control.height
        padding: 12
        leftPadding: 24
        rightPadding: 24
        focusPolicy: Qt.StrongFocus
        Accessible.name: qsTr("conversation.sendDocumentation")
        readonly property color content: control.filled ? "white" : Theme.grey700

        contentItem: Row {
            spacing: Theme.spacing
            AppIcon {
                objectName: "sendIcon"
                name: "send"
                size: 20
                color: button.content
                anchors.verticalCenter: parent.verticalCenter
                transform: Scale {
                    origin.x: 10
                    xScale: Qt.application.layoutDirection === Qt.RightToLeft ? -1 : 1 // qmllint disable type
                }
            }
            Label {
                objectName: "sendLabel"
                text: qsTr("conversation.sendDocumentation")
                color: button.content
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            objectName: "sendButtonBackground"
            radius: height / 2
            color: control.filled ? control.accent : "white"
            border.width: control.filled ? 0 : 1
            border.color: Theme.slate300

            Rectangle {
                objectName: "sendFocusRing"
                anchors.fill: parent
                radius: height / 2
                color: "transparent"
                border.width: 2
                border.color: control.filled ? Theme.liveBlueBorder : control.accent
                opacity: button.activeFocus ? 1 : 0
                Behavior on opacity  {
                    NumberAnimation {
                        duration: 200
                    }
                }
            }
        }

        onClicked: if (control.send)
            control.send.press()
        // Only the main Enter key sends from here; the keypad's Enter and repeats do not.
        Keys.onPressed: event => {
            event.accepted = event.key === Qt.Key_Return && !event.isAutoRepeat && !!control.send;
            if (event.accepted)
                control.send.press();
        }

        DragHandler {
            id: drag
            property real lastX: 0
            target: null
            yAxis.enabled: false
            onActiveChanged: {
                if (!active || !control.send)
                    return;
                lastX = centroid.scenePressPosition.x;
                moved();
            }
            onCentroidChanged: if (active)
                moved()
            // A release ends the drag; a grab taken by something else cancels it.
            onGrabChanged: (transition, point) => {
                if (!control.send)
                    return;
                if (transition === PointerDevice.UngrabExclusive)
                    control.send.endDrag();
                else if (transition === PointerDevice.CancelGrabExclusive)
                    control.send.cancelDrag();
            }
            function moved() {
                if (!control.send)
                    return;
                control.send.dragBy(centroid.scenePosition.x - lastX);
                lastX = centroid.scenePosition.x;
            }
        }
    }
}
