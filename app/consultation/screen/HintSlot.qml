import QtQuick

// The one hint over the documentation, at the top right of its area: the coach card or the
// wrap-up toast, cross-fading in 200 ms when the hint changes (the incoming one easing out,
// the outgoing one easing in). A hint on its way out takes no more taps.
Item {
    id: slot
    // ConsultationHints: its hint ("coachCard", "wrapUpToast" or "") and the dismissals.
    property var hints: null
    readonly property string hint: hints ? hints.hint : ""
    readonly property var easeOut: [0, 0, 0.58, 1, 1, 1]
    readonly property var easeIn: [0.42, 0, 1, 1, 1, 1]

    function fade(animation, shown) {
        animation.stop();
        animation.to = shown ? 1 : 0;
        animation.easing.bezierCurve = shown ? easeOut : easeIn;
        animation.start();
    }

    objectName: "hintSlot"
    implicitWidth: Math.max(coach.implicitWidth, wrapUp.implicitWidth)
    implicitHeight: Math.max(coach.implicitHeight, wrapUp.implicitHeight)
    onHintChanged: {
        fade(coachFade, hint === "coachCard");
        fade(wrapUpFade, hint === "wrapUpToast");
    }
    Component.onCompleted: {
        coach.opacity = hint === "coachCard" ? 1 : 0;
        wrapUp.opacity = hint === "wrapUpToast" ? 1 : 0;
    }

    CoachCard {
        id: coach
        anchors.right: parent.right
        opacity: 0
        visible: opacity > 0
        enabled: slot.hint === "coachCard"
        onDismissed: slot.hints.dismissCoachCard()
    }
    WrapUpToast {
        id: wrapUp
        anchors.right: parent.right
        opacity: 0
        visible: opacity > 0
        enabled: slot.hint === "wrapUpToast"
        onDismissed: slot.hints.dismissWrapUpToast()
    }
    NumberAnimation {
        id: coachFade
        target: coach
        property: "opacity"
        duration: 200
        easing.type: Easing.Bezier
    }
    NumberAnimation {
        id: wrapUpFade
        target: wrapUp
        property: "opacity"
        duration: 200
        easing.type: Easing.Bezier
    }
}
