import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The developer options, unlocked on the settings page in every build: which backend
// the application talks to. Choosing another one signs out. Texts are for developers only.
Rectangle {
    id: card
    required property var screenState
    readonly property var modes: [{
            "name": "production",
            "label": "Prod"
        }, {
            "name": "staging",
            "label": "Staging"
        }, {
            "name": "dev",
            "label": "Dev"
        }, {
            "name": "local",
            "label": "Local"
        }]

    objectName: "developerOptions"
    radius: 12
    color: "#FFF3E0"
    border.color: "#FFB74D"
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 8
            AppIcon {
                name: "developer_mode"
                color: "#E65100"
            }
            Label {
                text: "Developer Options"
                font.pixelSize: 15
                font.bold: true
                color: "#E65100"
            }
        }
        Label {
            text: "Server"
            font.weight: Font.Medium
        }
        Label {
            objectName: "serverModeLabel"
            text: card.screenState.serverModeLabel
            font.pixelSize: 12
            color: "#5F6368"
        }
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Repeater {
                model: card.modes
                Button {
                    id: segment
                    required property var modelData
                    readonly property bool selected: card.screenState.serverMode === modelData.name
                    objectName: "serverMode:" + modelData.name
                    flat: true
                    enabled: !card.screenState.switchingServerMode
                    Layout.fillWidth: true
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: card.screenState.selectServerMode(modelData.name)
                    background: Rectangle {
                        color: segment.selected ? "#FFE0B2" : (segment.hovered ? "#FFF8EE" : "white")
                        border.color: segment.visualFocus ? "#E65100" : "#FFB74D"
                        border.width: segment.visualFocus ? 2 : 1
                        radius: 18
                        implicitHeight: 36
                    }
                    contentItem: RowLayout {
                        spacing: 4
                        Item {
                            Layout.fillWidth: true
                        }
                        AppIcon {
                            visible: segment.selected
                            name: "check"
                            size: 18
                            color: "#E65100"
                        }
                        Label {
                            text: segment.modelData.label
                            font.weight: segment.selected ? Font.DemiBold : Font.Normal
                            color: segment.enabled ? "#1B1B1F" : "#9AA0A6"
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }
}
