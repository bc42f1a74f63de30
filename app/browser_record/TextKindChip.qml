import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// One text of a field in the colour of its kind; `emphasised` chips are larger and stronger.
Rectangle {
    id: chip
    property string kind
    property string text
    property bool emphasised: false
    property int radiusSize: 12
    readonly property color tone: TextKinds.colors[kind] || Theme.neutral600

    implicitWidth: row.implicitWidth + (emphasised ? 16 : 12)
    implicitHeight: row.implicitHeight + (emphasised ? 6 : 4)
    radius: radiusSize
    color: Qt.alpha(tone, emphasised ? 0.15 : 0.10)
    border.color: Qt.alpha(tone, emphasised ? 0.5 : 0.3)
    border.width: emphasised ? 1.5 : 1

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, chip.width - (chip.emphasised ? 16 : 12))
        spacing: Theme.spacingTight
        AppIcon {
            name: TextKinds.icons[chip.kind] || "label"
            size: chip.emphasised ? 14 : 12
            color: chip.tone
        }
        Label {
            text: chip.text
            color: chip.tone
            font.pixelSize: chip.emphasised ? 12 : 11
            font.weight: chip.emphasised ? Font.Medium : Font.Normal
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
