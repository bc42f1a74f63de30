import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The sidebar beside the documentation, animated between a rail of 56 px and the panel's
// width: collapsed, the expand button; expanded, its header row with the collapse button above
// the transcript panel.
Rectangle {
    id: sidebar
    property var screenState: null
    readonly property var ui: screenState ? screenState.ui : null
    readonly property bool collapsed: !ui || ui.sidebarCollapsed

    objectName: "sidebar"
    implicitWidth: collapsed ? 56 : ui.panelWidth
    color: "#FAFBFE"
    clip: true
    Behavior on implicitWidth {
        NumberAnimation {
            duration: 220
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: "#DADCE0"
    }

    Column {
        objectName: "sidebarRail"
        visible: sidebar.collapsed
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8
        IconButton {
            objectName: "expandSidebar"
            iconName: "chevron_right"
            toolTipText: qsTr("conversation.expandSidebar")
            onClicked: sidebar.ui.toggleSidebar()
        }
    }

    ColumnLayout {
        objectName: "sidebarContent"
        visible: !sidebar.collapsed
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        RowLayout {
            objectName: "sidebarHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 4
            Layout.topMargin: 4
            spacing: 4
            Label {
                text: qsTr("conversation.transcriptHeader")
                font.pixelSize: 16
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "collapseSidebar"
                iconName: "chevron_left"
                toolTipText: qsTr("conversation.collapseSidebar")
                onClicked: sidebar.ui.toggleSidebar()
            }
        }
        TranscriptPanel {
            screenState: sidebar.screenState
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
