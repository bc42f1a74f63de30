import QtQuick
import QtQuick.Controls

// The microphone menu: the system default and every listed device; the chosen one is checked.
Menu {
    id: menu
    property var microphones: null

    objectName: "microphoneMenu"
    width: 320
    background: Rectangle {
        implicitWidth: 320
        color: "white"
        radius: 4
        border.color: "#DADCE0"
    }

    MenuItem {
        objectName: "microphone:default"
        text: qsTr("microphone.systemDefault")
        checkable: true
        checked: !!menu.microphones && menu.microphones.selectedId.length === 0
        onTriggered: menu.microphones.onMicrophoneMenuSelected("system_default_microphone")
    }
    Instantiator {
        model: menu.microphones ? menu.microphones.microphones : []
        delegate: MenuItem {
            required property var modelData
            objectName: "microphone:" + modelData.id
            text: modelData.label
            checkable: true
            checked: !!menu.microphones && menu.microphones.selectedId === modelData.id
            onTriggered: menu.microphones.onMicrophoneMenuSelected(modelData)
        }
        onObjectAdded: (index, object) => menu.insertItem(index + 1, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
