import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// A bordered box of two or more segments of which at most one is selected: filled in the
// accent blue with white text, the others unfilled with grey text. Each segment is a button
// for screen readers, with its selected state.
Rectangle {
    // Not "toggle": inside a segment that name is the button's own toggle().
    id: segmented
    // Each segment: { value, text, accessibleName }.
    property var segments: []
    // The selected segment's value; "" for none.
    property string selected
    property int animationDuration: 150
    property var animationCurve: [0.42, 0, 0.58, 1, 1, 1]
    property string toolTipText
    signal chosen(string value)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 32
    radius: 8
    color: "white"
    border.color: Theme.grey300

    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && toolTipText.length > 0
    ToolTip.text: toolTipText
    ToolTip.delay: 500

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        Repeater {
            model: segmented.segments
            AbstractButton {
                id: segment
                required property var modelData
                readonly property bool isSelected: segmented.selected === modelData.value

                objectName: segmented.objectName + ":" + modelData.value
                implicitWidth: Math.max(36, label.implicitWidth + 20)
                implicitHeight: 28
                focusPolicy: Qt.StrongFocus
                checked: isSelected
                Accessible.role: Accessible.Button
                Accessible.name: modelData.accessibleName
                Accessible.checkable: true
                Accessible.checked: isSelected
                background: Rectangle {
                    radius: 6
                    color: segment.isSelected ? Theme.liveBlue : "transparent"
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: Theme.surfaceText
                    Behavior on color  {
                        ColorAnimation {
                            duration: segmented.animationDuration
                            easing.type: Easing.Bezier
                            easing.bezierCurve: segmented.animationCurve
                        }
                    }
                }
                contentItem: Label {
                    id: label
                    text: segment.modelData.text
                    color: segment.isSelected ? "white" : Theme.grey700
                    font.pixelSize: Theme.textSizeBody
                    font.weight: Font.Medium
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: segmented.chosen(modelData.value)
            }
        }
    }
}
