import QtQuick
import QtQuick.Controls.Material

// Lies over a documentation card while the backend sweeps over the documentation: a bright
// band of the primary colour crosses the card once per 1600 ms while the tint breathes. It lets
// every input through. With reduced animations it is a still tint.
Rectangle {
    id: sweep
    property bool running: false
    property bool reducedAnimations: false
    property color primary: Material.primaryColor
    property real progress

    // The overall tint, and the band's three positions as fractions of the width.
    readonly property real tint: 0.1 + 0.08 * 0.5 * (1 - Math.abs(1 - 2 * progress))
    readonly property real bandStart: Math.max(-1, Math.min(1.5, 1.6 * progress - 0.4))
    readonly property real bandMiddle: Math.max(-1, Math.min(1.8, bandStart + 0.2))
    readonly property real bandEnd: Math.max(-1, Math.min(2, bandMiddle + 0.2))
    // The opacity at position x; beyond the band the tint goes on.
    function alphaAt(x) {
        if (x <= bandStart || x >= bandEnd)
            return tint;
        if (x <= bandMiddle)
            return tint + (0.42 - tint) * (x - bandStart) / (bandMiddle - bandStart);
        return 0.42 + (tint - 0.42) * (x - bandMiddle) / (bandEnd - bandMiddle);
    }
    function colorAt(x) {
        return Qt.rgba(primary.r, primary.g, primary.b, alphaAt(x));
    }
    function inside(x) {
        return Math.max(0, Math.min(1, x));
    }

    objectName: "sweepHighlight"
    radius: 14
    border.width: reducedAnimations ? 1.5 : 1.2
    border.color: Qt.rgba(primary.r, primary.g, primary.b, reducedAnimations ? 0.55 : 0.45)
    color: reducedAnimations ? Qt.rgba(primary.r, primary.g, primary.b, 0.18) : "transparent"
    gradient: reducedAnimations ? null : band

    Gradient {
        id: band
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: sweep.colorAt(0)
        }
        GradientStop {
            position: sweep.inside(sweep.bandStart)
            color: sweep.colorAt(sweep.inside(sweep.bandStart))
        }
        GradientStop {
            position: sweep.inside(sweep.bandMiddle)
            color: sweep.colorAt(sweep.inside(sweep.bandMiddle))
        }
        GradientStop {
            position: sweep.inside(sweep.bandEnd)
            color: sweep.colorAt(sweep.inside(sweep.bandEnd))
        }
        GradientStop {
            position: 1
            color: sweep.colorAt(1)
        }
    }

    NumberAnimation on progress  {
        objectName: "sweepCycle"
        running: sweep.running && !sweep.reducedAnimations
        from: 0
        to: 1
        duration: 1600
        loops: Animation.Infinite
    }
}
