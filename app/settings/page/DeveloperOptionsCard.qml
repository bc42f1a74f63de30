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
    color: Theme.orange50
    border.color: Theme.orange300
    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: Theme.spacing

        RowLayout {
            spacing: Theme.spacing
            AppIcon {
                name: "developer_mode"
                color: Theme.warning
            }
            Label {
                text: "Developer Options"
                font.pixelSize: Theme.textSizeLead
                font.bold: true
                color: Theme.warning
            }
        }
        Label {
            text: "Server"
            font.weight: Font.Medium
        }
        Label {
            objectName: "serverModeLabel"
            text: card.screenState.serverModeLabel
            font.pixelSize: Theme.textSizeSmall
            color: Theme.grey700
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
                        color: segment.selected ? Theme.orange100 : (segment.hovered ? Theme.amberTint80 : "white")
                        border.color: segment.visualFocus ? Theme.warning : Theme.orange300
                        border.width: segment.visualFocus ? 2 : 1
                        radius: 18
                        implicitHeight: 36
                    }
                    contentItem: RowLayout {
                        spacing: Theme.spacingTight
                        Item {
                            Layout.fillWidth: true
                        }
                        AppIcon {
                            visible: segment.selected
                            name: "check"
                            size: 18
                            color: Theme.warning
                        }
                        Label {
                            text: segment.modelData.label
                            font.weight: segment.selected ? Font.DemiBold : Font.Normal
                            color: segment.enabled ? Theme.surfaceText : Theme.grey500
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
