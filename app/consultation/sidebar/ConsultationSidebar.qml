import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The sidebar beside the documentation, with a thin line on its right. Collapsed, a rail of
// 56 px with the expand button and the translation button; expanded, at the panel's width (the
// resize handle beside it changes that), the transcript header, its notices and, below them, the
// transcript panel or the live translation. Its width animates between the two; the no-audio
// dialog opens from here.
Rectangle {
    id: sidebar
    property var screenState: null
    readonly property var sidebarState: screenState ? screenState.sidebar : null
    readonly property var translation: sidebarState ? sidebarState.translation : null
    readonly property bool collapsed: !sidebarState || sidebarState.collapsed

    objectName: "consultationSidebar"
    implicitWidth: collapsed ? 56 : (sidebarState ? sidebarState.panelWidth : 450)
    color: Theme.blueTint50
    clip: true

    Behavior on implicitWidth  {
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
        color: Theme.grey300
    }

    ColumnLayout {
        visible: sidebar.collapsed && !!sidebar.translation
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 8
        spacing: Theme.spacingTight

        IconButton {
            objectName: "sidebarExpand"
            toolTipBelow: true
            iconName: "chevron_right"
            toolTipText: qsTr("conversation.expandSidebar")
            Layout.alignment: Qt.AlignHCenter
            onClicked: sidebar.sidebarState.toggleSidebar()
        }
        TranslationArmButton {
            objectName: "translationArmRail"
            translation: sidebar.translation
            size: 40
            iconSize: 20
            padding: 2
            Layout.alignment: Qt.AlignHCenter
        }
    }

    Loader {
        anchors.fill: parent
        anchors.rightMargin: 1
        active: !sidebar.collapsed && !!sidebar.translation
        sourceComponent: ColumnLayout {
            spacing: Theme.spacing

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 4
                Layout.topMargin: 4
                spacing: 0

                Label {
                    text: qsTr("conversation.transcriptHeader")
                    font.pixelSize: Theme.textSizeSubtitle
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TranscriptViewSwitch {
                    visible: sidebar.translation.active
                    translation: sidebar.translation
                    Layout.rightMargin: 6
                }
                TranslationArmButton {
                    objectName: "translationArm"
                    translation: sidebar.translation
                    size: 32
                    iconSize: 18
                }
                IconButton {
                    objectName: "sidebarCollapse"
                    toolTipBelow: true
                    iconName: "chevron_left"
                    toolTipText: qsTr("conversation.collapseSidebar")
                    onClicked: sidebar.sidebarState.toggleSidebar()
                }
            }

            SidebarNotice {
                objectName: "testAudioIndicator"
                visible: sidebar.sidebarState.useTestAudio
                text: qsTr("audio.testAudio.activeIndicator")
                tint: Theme.blue800
                Layout.fillWidth: true
            }
            SidebarNotice {
                objectName: "audioQualityTag"
                visible: sidebar.sidebarState.showsAudioQualityTag
                iconName: "warning"
                text: sidebar.sidebarState.audioQualityTagText
                tint: Theme.warning
                Layout.fillWidth: true
            }
            SidebarNotice {
                objectName: "translationUnavailable"
                visible: sidebar.translation.active && sidebar.translation.unavailable
                text: qsTr("conversation.translate.unavailable")
                tint: Theme.warning
                Layout.fillWidth: true
            }

            ScrollView {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth

                Loader {
                    width: body.availableWidth
                    sourceComponent: sidebar.translation.showsTranslation ? translationView : transcriptPanel
                }
            }
        }
    }

    Component {
        id: transcriptPanel
        TranscriptPanel {
            sidebarState: sidebar.sidebarState
            padding: 16
        }
    }
    Component {
        id: translationView
        TranslationView {
            translation: sidebar.translation
            padding: 16
        }
    }

    NoAudioDialog {
        id: noAudioDialog
    }
    Connections {
        target: sidebar.sidebarState
        function onNoAudioNoticeRequested() {
            noAudioDialog.open();
        }
    }
}
