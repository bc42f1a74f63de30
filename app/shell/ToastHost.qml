import QtQuick
import QtQuick.Controls
import Tirva.Ui

// Toasts in the window's bottom right corner: information, success, warning or error, each for
// its own duration; the title in bold with the text, when there is one, beneath it. They stack
// upwards, the newest at the bottom, and leave the top of the page free: the page's header with
// the patient's name and the first rows of a list stay readable.
Item {
    id: host
    property var services: null
    property int nextId: 0

    anchors.fill: parent
    z: 1000

    Connections {
        target: host.services
        ignoreUnknownSignals: true
        function onToastRequested(kind, title, text, durationMs) {
            const uid = host.nextId++;
            toasts.append({
                    "kind": kind,
                    "title": title,
                    "text": text,
                    "uid": uid
                });
            expiry.createObject(host, {
                    "interval": durationMs,
                    "uid": uid
                });
        }
    }

    ListModel {
        id: toasts
    }

    Component {
        id: expiry
        Timer {
            property int uid
            running: true
            onTriggered: {
                for (let i = 0; i < toasts.count; ++i) {
                    if (toasts.get(i).uid === uid) {
                        toasts.remove(i);
                        break;
                    }
                }
                destroy();
            }
        }
    }

    Column {
        objectName: "toastColumn"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        spacing: Theme.spacing
        Repeater {
            model: toasts
            Rectangle {
                id: toast
                required property string kind
                required property string title
                required property string text
                readonly property real maxWidth: Math.min(host.width - 32, 400)
                objectName: "toast:" + kind
                // Right-aligned in the column; a Column places its items' y only.
                x: parent ? parent.width - width : 0
                width: Math.min(maxWidth, toastLines.implicitWidth + 40)
                height: toastLines.implicitHeight + 24
                radius: 8
                color: kind === "success" ? Theme.green800 : kind === "warning" ? Theme.orange850 : kind === "info" ? Theme.blue800 : Theme.error
                Column {
                    id: toastLines
                    anchors.centerIn: parent
                    spacing: 2
                    Label {
                        objectName: "toastTitle"
                        width: Math.min(implicitWidth, toast.maxWidth - 40)
                        text: toast.title
                        font.bold: toast.text.length > 0
                        color: "white"
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "toastText"
                        visible: toast.text.length > 0
                        width: Math.min(implicitWidth, toast.maxWidth - 40)
                        text: toast.text
                        color: "white"
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
