import QtQuick
import QtQuick.Shapes

// The page background: a diagonal gradient from white (top left) to pale blue (bottom right).
// Put the page body inside it.
Item {
    id: background
    default property alias content: body.data

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: background.width
                y2: background.height
                GradientStop {
                    position: 0
                    color: Theme.white
                }
                GradientStop {
                    position: 1
                    color: Theme.blueTint170
                }
            }
            PathLine {
                x: background.width
                y: 0
            }
            PathLine {
                x: background.width
                y: background.height
            }
            PathLine {
                x: 0
                y: background.height
            }
            PathLine {
                x: 0
                y: 0
            }
        }
    }
    Item {
        id: body
        anchors.fill: parent
    }
}
