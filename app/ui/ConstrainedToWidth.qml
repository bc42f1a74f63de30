import QtQuick

// Its content centred and at most `maxWidth` wide, as tall as itself.
Item {
    id: constrained
    property real maxWidth: Infinity
    default property alias content: inner.data
    readonly property alias contentWidth: inner.width

    Item {
        id: inner
        objectName: "constrainedContent"
        width: Math.min(constrained.width, constrained.maxWidth)
        height: constrained.height
        anchors.horizontalCenter: parent.horizontalCenter
    }
}
