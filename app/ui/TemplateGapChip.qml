import QtQuick
import QtQuick.Controls
import Tirva.Ui

// One marker of a template text inside a field card: a filled value ("filled"), an open gap
// ("open"), one option of a choice ("option") or an unresolved gender choice ("gender"). The
// card decides kind, label and whether it can be tapped (`tapAction`, a function, or null);
// only a tappable chip reacts to the mouse, and a gender chip is never highlighted.
Item {
    id: chip
    property string label
    property string kind: "open"
    property color textColor: Theme.surfaceText
    property var tapAction: null
    // A filled chip's check mark; off on all but the last piece of a value shown word by word.
    property bool showsCheck: true

    readonly property bool tappable: typeof chip.tapAction === "function"
    readonly property bool highlighted: hover.containsMouse && chip.tappable && chip.kind !== "gender"
    readonly property bool boxed: chip.kind === "option" || chip.kind === "gender"
    readonly property real sidePadding: chip.boxed ? 7 : 1
    readonly property bool checked: chip.kind === "filled" && chip.showsCheck
    readonly property real checkSpace: chip.checked ? 3 + check.width : 0

    implicitWidth: gapText.implicitWidth + chip.checkSpace + 2 * chip.sidePadding
    implicitHeight: gapText.implicitHeight + (chip.boxed ? 2 : 1.5)

    Rectangle {
        objectName: "gapBackground"
        anchors.fill: parent
        radius: chip.boxed ? 6 : 3
        color: !chip.highlighted ? "transparent" : (chip.kind === "filled" ? Theme.greenTint50 : Theme.sand100)
        border.width: chip.highlighted && chip.kind === "option" ? 1 : 0
        border.color: Theme.ochre600
    }
    DashedBorder {
        anchors.fill: parent
        visible: chip.boxed && !chip.highlighted
    }
    Underline {
        objectName: "gapUnderline"
        visible: !chip.boxed
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 2
        dashed: chip.kind === "open" && !chip.highlighted
        color: chip.kind === "filled" ? Theme.mint300 : (chip.highlighted ? Theme.ochre600 : Theme.sand300)
    }

    Label {
        id: gapText
        objectName: "gapLabel"
        x: chip.sidePadding
        y: chip.boxed ? 1 : 0
        width: Math.min(implicitWidth, Math.max(0, chip.width - chip.checkSpace - 2 * chip.sidePadding))
        text: chip.label
        // 13.5 px, medium weight, one line.
        font.pointSize: 13.5 * 72 / 96
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
        color: chip.kind === "filled" ? chip.textColor : chip.kind === "gender" ? Theme.sand500 : chip.highlighted ? Theme.ochre700 : Theme.sand700
    }
    AppIcon {
        id: check
        visible: chip.checked
        x: gapText.x + gapText.width + 3
        anchors.verticalCenter: gapText.verticalCenter
        name: "check"
        size: 12
        color: Theme.green900
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        enabled: chip.tappable
        hoverEnabled: chip.tappable
        cursorShape: chip.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: chip.tapAction() // qmllint disable type
    }
}
