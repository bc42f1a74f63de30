import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Templates
import Tirva.Ui

// The recording bar: the record button with the elapsed time, the no-audio indicator and the
// microphone chip with its menu (wrapping onto further lines when narrow), the quick-template
// panel with the re-categorisation, and the busy pulse while a recording runs.
Pane {
    id: bar
    required property var services
    property var screenState: null
    readonly property var microphones: screenState ? screenState.microphones : null
    signal demoRequested

    function focusRecordButton() {
        recordButton.forceActiveFocus();
    }

    padding: 8
    background: null

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacingWide

        Flow {
            objectName: "recordingControls"
            spacing: Theme.spacingWide
            // Its children side by side: a Flow's own implicit width lags behind a child that
            // grows (the record button with its elapsed time), which wrapped the chip early.
            Layout.preferredWidth: recordButton.implicitWidth + spacing + (noAudioHolder.visible ? noAudioHolder.width + spacing : 0) + microphoneChip.implicitWidth
            Layout.maximumWidth: bar.availableWidth / 2
            Layout.alignment: Qt.AlignVCenter

            RecordButton {
                id: recordButton
                enabled: !!bar.screenState && bar.screenState.recordEnabled
                labelText: bar.screenState ? qsTr(bar.screenState.recordLabelKey) : ""
                stateColor: bar.screenState ? bar.screenState.recordColor : Theme.recording
                iconName: bar.screenState ? bar.screenState.recordIcon : "mic"
                showsElapsed: !!bar.screenState && bar.screenState.showsElapsed
                elapsedText: bar.screenState ? bar.screenState.elapsedText : ""
                pressStops: !!bar.screenState && bar.screenState.recordPressStops
                onPressedFor: stop => bar.screenState.toggleRecording(stop)
            }
            Item {
                id: noAudioHolder
                // By the indicator's own flag: its `visible` follows this holder's.
                visible: noAudio.shown
                width: noAudio.implicitWidth
                height: recordButton.height
                NoAudioIndicator {
                    id: noAudio
                    anchors.centerIn: parent
                    shown: !!bar.screenState && bar.screenState.noAudioIndicatorShown
                }
            }
            ToolButton {
                id: microphoneChip
                objectName: "microphoneChip"
                enabled: !!bar.microphones
                readonly property bool hasMicrophone: !!bar.microphones && (bar.microphones.selectedId.length > 0 || bar.microphones.microphones.length > 0)
                contentItem: Row {
                    spacing: 2
                    AppIcon {
                        name: microphoneChip.hasMicrophone ? "mic" : "mic_off"
                        size: 20
                        color: microphoneChip.hasMicrophone ? Theme.primary : Theme.grey500
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppIcon {
                        name: "arrow_drop_down"
                        size: 20
                        color: Theme.grey700
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle {
                    implicitHeight: 36
                    radius: 8
                    color: "transparent"
                    border.width: microphoneChip.visualFocus ? 2 : 1
                    border.color: microphoneChip.visualFocus ? Theme.surfaceText : Theme.grey300
                }
                readonly property string deviceText: !bar.microphones ? "" : bar.microphones.selectedLabel.length > 0 ? bar.microphones.selectedLabel : bar.microphones.microphones.length > 0 ? qsTr("microphone.systemDefault") : qsTr("microphone.notFound")
                Accessible.name: toolTip.text
                ToolTip {
                    id: toolTip
                    visible: microphoneChip.hovered
                    delay: 500
                    text: I18n.withParams(qsTr("microphone.tooltip"), {
                            "device": microphoneChip.deviceText
                        })
                }
                onClicked: microphoneMenu.open()

                MicrophoneMenu {
                    id: microphoneMenu
                    y: microphoneChip.height
                    microphones: bar.microphones
                    onDemoRequested: bar.demoRequested()
                }
            }
        }

        QuickTemplatePanel {
            services: bar.services
            canRecategorize: !!bar.screenState && bar.screenState.canRecategorize
            isRecategorizing: !!bar.screenState && bar.screenState.isRecategorizing
            onRecategorize: bar.screenState.recategorizeAll()
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }

        BusyPulse {
            objectName: "recordingPulse"
            busy: !!bar.screenState && bar.screenState.mainRecording
        }
    }
}
