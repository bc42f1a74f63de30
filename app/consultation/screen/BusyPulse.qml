import QtQuick
import Tirva.Ui

// The busy mark of a running recording: a dot with a ring that grows and fades out once per
// 1400 ms; the whole mark fades out in 250 ms when the recording ends.
Item {
    id: pulse
    property bool busy: false
    property real dotSize: 7
    property color color: Theme.liveBlue
    // 0 to 1 along one cycle, eased out.
    property real ringProgress: 0

    implicitWidth: 21
    implicitHeight: 21
    opacity: busy ? 1 : 0
    visible: opacity > 0
    Behavior on opacity  {
        NumberAnimation {
            duration: 250
            easing.type: Easing.Linear
        }
    }

    NumberAnimation {
        id: cycle
        objectName: "busyPulseCycle"
        target: pulse
        property: "ringProgress"
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
    }
    onBusyChanged: follow()
    Component.onCompleted: follow()
    function follow() {
        if (busy && !cycle.running) {
            cycle.start();
        } else if (!busy && cycle.running) {
            cycle.stop();
            ringProgress = 0;
        }
    }

    Rectangle {
        objectName: "busyPulseRing"
        visible: pulse.busy
        anchors.centerIn: parent
        width: pulse.dotSize + 2 * pulse.dotSize * pulse.ringProgress
        height: width
        radius: width / 2
        color: pulse.color
        opacity: 0.4 * (1 - pulse.ringProgress)
    }
    Rectangle {
        anchors.centerIn: parent
        width: pulse.dotSize
        height: width
        radius: width / 2
        color: pulse.color
        opacity: 0.85
    }
}
