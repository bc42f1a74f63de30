import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// One template on the bar: an outlined chip with its name on one line (cut with an ellipsis,
// at most 200 px wide). A tap applies it; a secondary click asks for its menu.
AbstractButton {
    id: chip
    signal menuRequested

    implicitHeight: 32
    implicitWidth: Math.min(200, label.implicitWidth + leftPadding + rightPadding)
    leftPadding: 14
    rightPadding: 14
    font.pixelSize: 13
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
        color: chip.down ? "#E8EAED" : (chip.hovered || chip.visualFocus ? "#F1F3F4" : "white")
        border.color: chip.visualFocus ? chip.Material.accentColor : "#C4C7C5"
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: chip.menuRequested()
    }
}
