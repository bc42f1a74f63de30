import QtQuick
import QtQuick.Controls

// Toasts at the top of the window: information, success, warning or error, each for its own
// duration.
Item {
    id: host
    property var services: null
    property int nextId: 0

    anchors.fill: parent
    z: 1000

    Connections {
        target: host.services
        ignoreUnknownSignals: true
        function onToastRequested(kind, title, durationMs) {
            const uid = host.nextId++
            toasts.append({ kind: kind, title: title, uid: uid })
            expiry.createObject(host, { interval: durationMs, uid: uid })
        }
    }

    ListModel { id: toasts }

    Component {
        id: expiry
        Timer {
            property int uid
            running: true
            onTriggered: {
                for (let i = 0; i < toasts.count; ++i) {
                    if (toasts.get(i).uid === uid) { toasts.remove(i); break }
                }
                destroy()
            }
        }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        Repeater {
            model: toasts
            Rectangle {
                required property string kind
                required property string title
                objectName: "toast:" + kind
                width: Math.min(host.width - 32, toastText.implicitWidth + 40)
                height: toastText.implicitHeight + 24
                radius: 8
                color: kind === "success" ? "#2E7D32"
                     : kind === "warning" ? "#ED6C02"
                     : kind === "info" ? "#1565C0" : "#B3261E"
                Label {
                    id: toastText
                    objectName: "toastText"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, host.width - 72)
                    text: parent.title
                    color: "white"
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
