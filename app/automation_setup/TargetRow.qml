import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One recorded target: type icon, name, type and method chips, its identifying lines and the
// row's menu (test, edit, delete).
Frame {
    id: row
    required property var target
    signal testRequested(string id)
    signal editRequested(string id)
    signal deleteRequested(string id)
    objectName: "target:" + target.id
    Layout.fillWidth: true
    background: Rectangle {
        color: Theme.grey50
        radius: 6
        border.color: Theme.neutral300
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        AppIcon {
            name: row.target.icon
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            RowLayout {
                Label {
                    text: row.target.name
                    font.bold: true
                }
                Label {
                    text: row.target.typeLabel
                    padding: 4
                    background: Rectangle {
                        color: Theme.primaryContainer
                        radius: 8
                    }
                }
                Label {
                    text: "Auth: " + row.target.method
                    padding: 4
                    background: Rectangle {
                        color: Theme.grey100
                        radius: 8
                    }
                }
            }
            Label {
                visible: row.target.automationId !== ""
                text: "Automation ID: " + row.target.automationId
                font.family: "monospace"
            }
            Label {
                visible: row.target.hwnd !== ""
                text: "HWND: " + row.target.hwnd
                font.family: "monospace"
            }
            Label {
                visible: row.target.recordedAt !== ""
                text: "Recorded: " + row.target.recordedAt
                color: Theme.grey700
            }
        }
        IconButton {
            objectName: "targetMenu:" + row.target.id
            iconName: "more_vert"
            onClicked: menu.open()
            Menu {
                id: menu
                MenuItem {
                    objectName: "testTarget:" + row.target.id
                    text: "Test"
                    onTriggered: row.testRequested(row.target.id)
                }
                MenuItem {
                    objectName: "editTarget:" + row.target.id
                    text: "Edit"
                    enabled: row.target.editable
                    onTriggered: row.editRequested(row.target.id)
                }
                MenuItem {
                    objectName: "deleteTarget:" + row.target.id
                    text: "Delete"
                    onTriggered: row.deleteRequested(row.target.id)
                }
            }
        }
    }
}
