import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// One template on the bar: an outlined chip with its name on one line (cut with an ellipsis,
// at most 200 px wide). A tap applies it; a secondary click asks for its menu.
AbstractButton {
    id: chip
    signal menuRequested

    implicitHeight: 32
    implicitWidth: Math.min(200, label.implicitWidth + leftPadding + rightPadding)
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: Theme.textSizeBody
    font.weight: Font.Medium
    hoverEnabled: true
    Accessible.name: text

    contentItem: Label {
        id: label
        text: chip.text
        font: chip.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: chip.Material.foreground
    }
    background: Rectangle {
        radius: 8
        color: chip.down ? Theme.grey200 : (chip.hovered || chip.visualFocus ? Theme.grey100 : "white")
        border.color: chip.visualFocus ? chip.Material.accentColor : Theme.slate300
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: chip.menuRequested()
    }
}
