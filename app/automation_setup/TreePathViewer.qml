import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui
import Tirva.AutomationSetup

// The recorded chain of elements from the practice-system window down to a target, root
// first, with its method and a copy of the path as JSON.
ColumnLayout {
    id: viewer
    property var treePath: null
    property int method: 0
    // Shows the copy's toast; the page gives its own.
    signal copied(string text)

    readonly property var rows: presenter.rows(viewer.treePath)
    readonly property var methodColors: ({
            0: Theme.success,
            2: Theme.orange900,
            3: Theme.primary
        })

    TreePathPresenter {
        id: presenter
    }

    RowLayout {
        Layout.fillWidth: true
        AppIcon {
            name: "account_tree"
            color: Theme.primary
        }
        Label {
            text: "Tree Path Hierarchy"
            font.bold: true
        }
        Label {
            objectName: "treePathMethod"
            text: "Method " + viewer.method + ": " + presenter.methodName(viewer.method)
            color: "white"
            padding: 4
            background: Rectangle {
                radius: 8
                color: viewer.methodColors[viewer.method] || Theme.grey700
            }
        }
        Item {
            Layout.fillWidth: true
        }
        Label {
            objectName: "treePathDepth"
            visible: viewer.rows.length > 0
            text: "Depth: " + viewer.rows.length
        }
        IconButton {
            objectName: "copyTreePath"
            visible: viewer.rows.length > 0
            iconName: "content_copy"
            toolTipText: "Copy tree path to clipboard"
            onClicked: viewer.copied(presenter.copyText(viewer.treePath))
        }
    }
    RowLayout {
        visible: viewer.rows.length === 0
        AppIcon {
            name: "info_outline"
            color: Theme.grey700
        }
        Label {
            objectName: "treePathEmpty"
            text: viewer.method === 3 ? "No tree path data available. Try re-recording the target." : "Tree path is only available for Method 3 (Tree Path)."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    ListView {
        objectName: "treePathLevels"
        visible: viewer.rows.length > 0
        clip: true
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 300)
        model: viewer.rows
        delegate: RowLayout {
            required property var modelData
            width: ListView.view.width
            spacing: Theme.spacingTight
            Item {
                implicitWidth: Math.max(0, modelData.indent - 24)
                visible: modelData.level > 0
            }
            TreeConnector {
                visible: modelData.level > 0
                implicitWidth: 24
                implicitHeight: 24
                lastChild: modelData.isTarget
                color: Theme.grey500
            }
            AppIcon {
                name: modelData.icon
                size: 20
                color: modelData.isTarget ? Theme.primary : Theme.grey700
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                RowLayout {
                    Label {
                        text: modelData.typeName
                        font.bold: modelData.isTarget
                    }
                    Label {
                        visible: modelData.isTarget
                        text: "TARGET"
                        color: "white"
                        font.pixelSize: 10
                        padding: 2
                        background: Rectangle {
                            radius: 4
                            color: Theme.primary
                        }
                    }
                }
                Label {
                    visible: modelData.className !== ""
                    text: "Class: \"" + modelData.className + "\""
                    font.family: "monospace"
                    font.pixelSize: Theme.textSizeSmall
                }
                Label {
                    text: "Child Index: " + modelData.index
                    font.pixelSize: Theme.textSizeSmall
                    color: Theme.grey700
                }
            }
            Label {
                text: "L" + modelData.level
                font.pixelSize: 10
                padding: 2
                background: Rectangle {
                    radius: 4
                    color: Theme.grey100
                }
            }
        }
    }
}
