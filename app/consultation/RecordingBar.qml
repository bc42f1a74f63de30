import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// The recording bar: the record button with the elapsed time, the microphone chip with its
// menu, the place of the quick templates, and the busy pulse while a recording runs.
Pane {
    id: bar
    property var screenState: null
    readonly property var microphones: screenState ? screenState.microphones : null

    function focusRecordButton() { recordButton.forceActiveFocus() }

    padding: 8
    background: null

    RowLayout {
        anchors.fill: parent
        spacing: 12

        Button {
            id: recordButton
            objectName: "recordButton"
            enabled: !!bar.screenState && bar.screenState.recordEnabled
            Layout.minimumWidth: bar.screenState && bar.screenState.showsElapsed ? 138 : 0
            Material.background: bar.screenState ? bar.screenState.recordColor : "#16A34A"
            Material.foreground: "white"
            // The state's colour stays when the button cannot be pressed.
            opacity: 1
            contentItem: RowLayout {
                spacing: 8
                AppIcon {
                    objectName: "recordIcon"
                    name: bar.screenState ? bar.screenState.recordIcon : "mic"
                    size: 20
                    color: "white"
                }
                Label {
                    objectName: "recordLabel"
                    text: bar.screenState ? qsTr(bar.screenState.recordLabelKey) : ""
                    color: "white"
                    font.weight: Font.Medium
                }
                Label {
                    objectName: "elapsedText"
                    visible: !!bar.screenState && bar.screenState.showsElapsed
                    text: bar.screenState ? bar.screenState.elapsedText : ""
                    color: "white"
                    font.family: "DejaVu Sans Mono"
                }
            }
            background: Rectangle {
                radius: 20
                implicitHeight: 40
                color: bar.screenState ? bar.screenState.recordColor : "#16A34A"
                border.width: recordButton.visualFocus ? 2 : 0
                border.color: "#1B1B1F"
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: bar.screenState.toggleRecording()
        }

        ToolButton {
            id: microphoneChip
            objectName: "microphoneChip"
            enabled: !!bar.microphones
            readonly property bool hasMicrophone: !!bar.microphones
                && (bar.microphones.selectedId.length > 0 || bar.microphones.microphones.length > 0)
            contentItem: Row {
                spacing: 2
                AppIcon {
                    name: microphoneChip.hasMicrophone ? "mic" : "mic_off"
                    size: 20
                    color: microphoneChip.hasMicrophone ? "#1A73E8" : "#9AA0A6"
                    anchors.verticalCenter: parent.verticalCenter
                }
                AppIcon {
                    name: "arrow_drop_down"
                    size: 20
                    color: "#5F6368"
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                implicitHeight: 36
                radius: 8
                color: "transparent"
                border.width: microphoneChip.visualFocus ? 2 : 1
                border.color: microphoneChip.visualFocus ? "#1B1B1F" : "#DADCE0"
            }
            readonly property string deviceText: !bar.microphones ? ""
                : bar.microphones.selectedLabel.length > 0 ? bar.microphones.selectedLabel
                : bar.microphones.microphones.length > 0 ? qsTr("microphone.systemDefault")
                : qsTr("microphone.notFound")
            Accessible.name: toolTip.text
            ToolTip {
                id: toolTip
                visible: microphoneChip.hovered
                delay: 500
                text: I18n.withParams(qsTr("microphone.tooltip"),
                                      { device: microphoneChip.deviceText })
            }
            onClicked: microphoneMenu.open()

            MicrophoneMenu {
                id: microphoneMenu
                y: microphoneChip.height
                microphones: bar.microphones
            }
        }

        QuickTemplateSlot {
            screenState: bar.screenState
            Layout.fillWidth: true
        }

        BusyPulse {
            objectName: "recordingPulse"
            busy: !!bar.screenState && bar.screenState.mainRecording
        }
    }
}
