import QtQuick
import QtQuick.Controls.Material
import Tirva.Ui

// A dense code or description input with its own outline; the side padding keeps the first
// letter clear of the border.
TextField {
    id: input
    selectByMouse: true
    font.pixelSize: Theme.textSizeBody
    topPadding: 6
    bottomPadding: 6
    leftPadding: 8
    rightPadding: 8
    background: Rectangle {
        radius: 6
        color: "white"
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Material.accentColor : Theme.slate350
    }
}
