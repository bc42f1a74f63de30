import QtQuick
import QtQuick.Controls

// The tooltip of a button: its text after a short hover, in the style's place above the button,
// or under it (`below`) for a button right under a toolbar, where the place above would cover the
// toolbar's controls.
ToolTip {
    id: tip
    required property Item control // a button: it has `hovered`
    property bool below: false

    parent: control
    visible: control.hovered && text.length > 0 // qmllint disable type
    delay: 500

    Binding on y  {
        when: tip.below
        value: tip.control.height + 4
    }
}
