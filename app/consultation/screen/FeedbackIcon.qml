import QtQuick
import QtQuick.Shapes
import Tirva.Ui

// The feedback icon of the consultation header: an outlined speech bubble with two lines of
// text, drawn on a 24 by 24 grid in the accent blue.
Shape {
    id: icon
    property color color: Theme.liveBlue

    implicitWidth: 24
    implicitHeight: 24

    ShapePath {
        strokeColor: icon.color
        strokeWidth: 1.6
        fillColor: "transparent"
        joinStyle: ShapePath.RoundJoin
        capStyle: ShapePath.RoundCap
        PathSvg {
            path: "M6 4 H18 A2 2 0 0 1 20 6 V14 A2 2 0 0 1 18 16 H10 L6 20 V16 A2 2 0 0 1 4 14" + " V6 A2 2 0 0 1 6 4 Z M8 8.5 H16 M8 12 H13"
        }
    }
}
