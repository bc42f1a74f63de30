import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The record button: white icon and label on the colour of the session's state, which stays
// when the button cannot be pressed, and the elapsed time in a monospaced font (its figures keep
// their width) while there is one.
Button {
    id: button
    property string labelText
    property color stateColor: Theme.recording
    property string iconName: "mic"
    property bool showsElapsed: false
    property string elapsedText
    // What a press does now: stop the session, else start a recording.
    property bool pressStops: false
    // Taken for what the button offered when it went down: a session that ends on its own
    // before the release does not turn a stop press into a start.
    property var pressStopsAtPress: null
    // The press, with what the button offered for it.
    signal pressedFor(bool stop)

    objectName: "recordButton"
    Layout.minimumWidth: showsElapsed ? 138 : 0
    Material.background: stateColor
    Material.foreground: "white"
    opacity: 1
    contentItem: RowLayout {
        spacing: Theme.spacing
        AppIcon {
            objectName: "recordIcon"
            name: button.iconName
            size: 20
            color: "white"
        }
        Label {
            objectName: "recordLabel"
            text: button.labelText
            color: "white"
            font.weight: Font.Medium
        }
        Label {
            objectName: "elapsedText"
            visible: button.showsElapsed
            text: button.elapsedText
            color: "white"
            font.family: "DejaVu Sans Mono"
        }
    }
    background: Rectangle {
        radius: 20
        implicitHeight: 40
        implicitWidth: button.showsElapsed ? 138 : 0
        color: button.stateColor
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.surfaceText
    }
    onPressed: pressStopsAtPress = pressStops
    onCanceled: pressStopsAtPress = null
    // A click without a press of its own (a key) takes what the button offers now.
    onClicked: {
        const stop = pressStopsAtPress === null ? pressStops : pressStopsAtPress;
        pressStopsAtPress = null;
        pressedFor(stop);
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
