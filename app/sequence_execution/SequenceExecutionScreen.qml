import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/automatisierung/execution": the status of the saved sequence, its groups to choose from,
// Play, and the action log of the last run. Escape cancels a running test.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("SequenceExecutionScreen")
    readonly property bool ready: !!page.screenState

    objectName: "page:/automatisierung/execution"
    background: null
    focus: true
    header: GradientAppBar {
        title: "Execute Sequence"
        maxContentWidth: 900
        backToolTipText: "Back to Automatisierung"
        backPops: false
        onBackRequested: page.screenState.backToAutomation()
    }

    Keys.onEscapePressed: event => {
        event.accepted = page.ready && page.screenState.handleEscape();
    }
    StackView.onActivated: playButton.visible ? playButton.forceActiveFocus() : page.forceActiveFocus()

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 900

        Pane {
            objectName: "statusCard"
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 1
            RowLayout {
                width: parent.width
                spacing: Theme.spacingWide
                AppIcon {
                    name: !page.ready ? "play_circle" : page.screenState.state === "failed" ? "error" : page.screenState.state === "completed" ? "check_circle" : "play_circle"
                    color: page.ready && page.screenState.state === "failed" ? Theme.red800 : Theme.primary
                }
                BusyIndicator {
                    running: page.ready && (page.screenState.state === "initializing" || page.screenState.state === "executing")
                    visible: running
                    Layout.preferredHeight: 28
                    Layout.preferredWidth: 28
                }
                Label {
                    objectName: "statusText"
                    text: page.ready ? page.screenState.statusText : ""
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.textSizeSubtitle
                    Layout.fillWidth: true
                }
            }
        }

        Pane {
            objectName: "groupCard"
            visible: page.ready && page.screenState.groupChoiceShown
            Layout.fillWidth: true
            padding: 16
            Material.elevation: 1
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacing
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        objectName: "groupTitle"
                        text: page.ready ? page.screenState.groupTitle : ""
                        font.weight: Font.DemiBold
                        Layout.fillWidth: true
                    }
                    Button {
                        objectName: "selectAllGroups"
                        text: "Select All"
                        flat: true
                        onClicked: page.screenState.selectAll()
                    }
                    Button {
                        objectName: "deselectAllGroups"
                        text: "Deselect All"
                        flat: true
                        onClicked: page.screenState.deselectAll()
                    }
                }
                Repeater {
                    model: page.ready ? page.screenState.groups : []
                    delegate: RowLayout {
                        id: groupRow
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: Theme.spacing
                        CheckBox {
                            objectName: "groupCheck:" + groupRow.modelData.index
                            checked: groupRow.modelData.selected
                            onToggled: page.screenState.setGroupSelected(groupRow.modelData.index, checked)
                        }
                        Label {
                            text: "Group " + (groupRow.modelData.index + 1)
                            color: Theme.primary
                            font.weight: Font.DemiBold
                        }
                        Label {
                            text: groupRow.modelData.summary
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            text: groupRow.modelData.actionCount
                            color: Theme.grey700
                        }
                    }
                }
            }
        }

        IconTextButton {
            objectName: "retryInitialization"
            visible: page.ready && page.screenState.retryShown
            iconName: "refresh"
            text: "Retry Initialization"
            onClicked: page.screenState.retryInitialization()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }

        IconTextButton {
            id: playButton
            objectName: "playButton"
            visible: page.ready && page.screenState.initialized
            enabled: page.ready && page.screenState.playEnabled
            iconName: "play_arrow"
            text: "Play"
            highlighted: true
            onClicked: page.screenState.play()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }

        ColumnLayout {
            visible: page.ready && page.screenState.logShown
            Layout.fillWidth: true
            spacing: Theme.spacingTight
            Label {
                text: "Logs saved to:"
            }
            ItemDelegate {
                objectName: "logPathBox"
                Layout.fillWidth: true
                text: page.ready ? page.screenState.logFilePath : ""
                font.family: "monospace"
                onClicked: page.screenState.openLog()
            }
            Label {
                text: "Click to open in Notepad"
                color: Theme.grey700
                font.pixelSize: Theme.textSizeSmall
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Button {
                objectName: "backToConfiguration"
                text: "Back to Configuration"
                onClicked: page.screenState.backToConfiguration()
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "backToAutomation"
                text: "Back to Automatisierung"
                onClicked: page.screenState.backToAutomation()
            }
        }
    }
}
