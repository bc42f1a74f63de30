import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The microphone menu: a header, the system default (only when devices were found), every
// device, or a greyed "not found" line, then the demo consultation. The chosen source carries
// a check mark.
Menu {
    // Not "menu": inside an entry that name is the entry's own menu property.
    id: microphoneMenu
    property var microphones: null
    readonly property var devices: microphones ? microphones.microphones : []
    signal demoRequested

    objectName: "microphoneMenu"
    width: Math.min(400, Math.max(280, implicitContentWidth + leftPadding + rightPadding))
    background: Rectangle {
        implicitWidth: 280
        color: "white"
        radius: 4
        border.color: Theme.grey300
    }
    onAboutToShow: if (microphones)
        microphones.logMenu()

    component SourceItem: MenuItem {
        id: source
        property bool chosen: false
        property bool available: true
        height: visible ? 48 : 0
        contentItem: RowLayout {
            spacing: Theme.spacingWide
            AppIcon {
                name: source.chosen ? "check" : (source.available ? "mic" : "mic_off")
                size: 20
                color: source.chosen ? source.Material.primaryColor : source.available ? Theme.grey700 : Theme.grey400
            }
            Label {
                text: source.text
                color: source.available ? Theme.surfaceText : Theme.grey400
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    MenuItem {
        objectName: "microphone:header"
        enabled: false
        height: 32
        contentItem: Label {
            text: qsTr("microphone.header")
            font.pixelSize: Theme.textSizeSmall
            font.bold: true
            color: Theme.grey700
            verticalAlignment: Text.AlignVCenter
        }
    }
    SourceItem {
        objectName: "microphone:default"
        visible: microphoneMenu.devices.length > 0
        text: qsTr("microphone.systemDefault")
        chosen: !!microphoneMenu.microphones && microphoneMenu.microphones.selectedId.length === 0
        onTriggered: microphoneMenu.microphones.onMicrophoneMenuSelected("system_default_microphone")
    }
    Instantiator {
        model: microphoneMenu.devices
        delegate: SourceItem {
            required property var modelData
            objectName: "microphone:" + modelData.id
            text: modelData.label
            chosen: !!microphoneMenu.microphones && microphoneMenu.microphones.selectedId === modelData.id
            onTriggered: microphoneMenu.microphones.onMicrophoneMenuSelected(modelData)
        }
        onObjectAdded: (index, object) => microphoneMenu.insertItem(index + 2, object)
        onObjectRemoved: (index, object) => microphoneMenu.removeItem(object)
    }
    SourceItem {
        objectName: "microphone:notFound"
        visible: microphoneMenu.devices.length === 0
        enabled: false
        available: false
        text: qsTr("microphone.notFound")
    }
    MenuSeparator {
        implicitHeight: 16
    }
    MenuItem {
        objectName: "microphone:demo"
        height: 48
        text: qsTr("form.testData")
        contentItem: RowLayout {
            spacing: Theme.spacingWide
            AppIcon {
                name: "mic"
                size: 20
                color: Theme.grey700
            }
            Label {
                text: qsTr("form.testData")
                Layout.fillWidth: true
            }
        }
        onTriggered: microphoneMenu.demoRequested()
    }
}
