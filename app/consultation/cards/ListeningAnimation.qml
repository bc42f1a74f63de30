import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Tirva.Ui

// Shown while a recording runs and no documentation has arrived yet: a microphone with a
// breathing halo (3.6 s) above a moving wave of 32 bars (1.6 s), and two lines of text. Both
// clocks start from 0 each time it is shown.
Item {
    id: animation
    property real pulse
    property real wave
    property bool running: visible
    readonly property color accent: Theme.liveBlue

    // 0 at the clock's start and end, 1 half-way.
    function level(phase) {
        return 0.5 - 0.5 * Math.cos(2 * Math.PI * phase);
    }
    function haloOpacity(pulseValue) {
        return (0.7 + 0.3 * level(pulseValue)) * 0.18;
    }
    function haloScale(pulseValue) {
        return 1 + 0.18 * level(pulseValue);
    }
    function barHeight(waveValue, bar) {
        return 6 + 26 * level((waveValue + 0.05 * bar) % 1);
    }

    objectName: "listeningAnimation"
    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 64
    onRunningChanged: if (running) {
        pulse = 0;
        wave = 0;
    }

    NumberAnimation on pulse  {
        from: 0
        to: 1
        duration: 3600
        loops: Animation.Infinite
        running: animation.running
    }
    NumberAnimation on wave  {
        from: 0
        to: 1
        duration: 1600
        loops: Animation.Infinite
        running: animation.running
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 0

        Item {
            implicitWidth: 110
            implicitHeight: 110
            Layout.alignment: Qt.AlignHCenter

            Shape {
                objectName: "listeningHalo"
                anchors.fill: parent
                scale: animation.haloScale(animation.pulse)
                opacity: animation.haloOpacity(animation.pulse)
                ShapePath {
                    strokeWidth: -1
                    fillGradient: RadialGradient {
                        centerX: 55
                        centerY: 55
                        centerRadius: 55
                        focalX: 55
                        focalY: 55
                        GradientStop {
                            position: 0
                            color: animation.accent
                        }
                        GradientStop {
                            position: 1
                            color: "transparent"
                        }
                    }
                    PathAngleArc {
                        centerX: 55
                        centerY: 55
                        radiusX: 55
                        radiusY: 55
                        sweepAngle: 360
                    }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 66
                height: 66
                radius: 33
                border.color: Theme.blueTint400
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: Theme.white
                    }
                    GradientStop {
                        position: 1
                        color: Theme.blueTint180
                    }
                }
                AppIcon {
                    anchors.centerIn: parent
                    name: "mic"
                    size: 36
                    color: animation.accent
                }
            }
        }
        Row {
            objectName: "listeningWave"
            spacing: 3
            height: 36
            Layout.topMargin: 28
            Layout.alignment: Qt.AlignHCenter
            Repeater {
                model: 32
                Rectangle {
                    required property int index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 3
                    height: animation.barHeight(animation.wave, index)
                    radius: 1.5
                    color: animation.accent
                }
            }
        }
        Label {
            text: qsTr("conversation.recordingEmptyTitle")
            font.pixelSize: Theme.textSizeTitle
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            Layout.topMargin: 28
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("conversation.recordingEmptySubtitle")
            font.pixelSize: Theme.textSizeBody
            color: Theme.grey700
            horizontalAlignment: Text.AlignHCenter
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
