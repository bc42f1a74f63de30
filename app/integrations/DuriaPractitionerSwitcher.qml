import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The home screen's choice of the REST practice system's practitioner: a button with the chosen
// name that opens the list. Only while that road is active and has practitioners; otherwise it
// takes no space.
ToolButton {
    id: switcher
    required property var services
    readonly property var switcherState: services.createState("DuriaPractitionerSwitcher")
    // Whether the switcher is in place, for the slot that holds it.
    readonly property bool shown: switcherState !== null && switcherState.visible

    objectName: "practitionerSwitcher"
    visible: shown
    width: shown ? implicitWidth : 0
    Component.onCompleted: if (switcherState)
        switcherState.keepWith(switcher)
    Accessible.name: qsTr("api.config.duriaSwitcherTooltip")
    ToolTip.visible: hovered && !menu.visible
    ToolTip.text: qsTr("api.config.duriaSwitcherTooltip")
    ToolTip.delay: 500
    onClicked: menu.open()

    contentItem: RowLayout {
        spacing: Theme.spacingTight
        AppIcon {
            name: "badge"
            size: 20
        }
        Label {
            objectName: "practitionerSwitcherLabel"
            text: switcher.switcherState ? switcher.switcherState.label : ""
            elide: Text.ElideRight
            Layout.maximumWidth: 160
        }
        AppIcon {
            name: "arrow_drop_down"
            size: 20
        }
    }

    Menu {
        id: menu
        objectName: "practitionerMenu"
        y: switcher.height
        Repeater {
            model: switcher.switcherState ? switcher.switcherState.entries : []
            MenuItem {
                id: entry
                required property var modelData
                objectName: "practitioner:" + modelData.id
                // Closed first: the choice rebuilds the entries, this one included.
                onTriggered: {
                    const id = modelData.id;
                    menu.close();
                    switcher.switcherState.selectPractitioner(id);
                }
                contentItem: RowLayout {
                    spacing: Theme.spacing
                    AppIcon {
                        name: "check"
                        size: 18
                        opacity: entry.modelData.selected ? 1 : 0
                    }
                    Label {
                        objectName: "practitionerName"
                        text: entry.modelData.name
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.maximumWidth: 240
                    }
                }
            }
        }
    }
}
