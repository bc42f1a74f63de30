import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One row of the word-processor pickers: its label and, when given, a chip below it (accent
// tinted or grey). The default row, the one Enter takes, is tinted, bolder and checked.
ItemDelegate {
    id: row
    property string label
    property string chipText
    property bool chipTinted: false
    property bool isDefault: false

    background: Rectangle {
        radius: 6
        color: row.isDefault ? Qt.rgba(row.Material.accentColor.r, row.Material.accentColor.g, row.Material.accentColor.b, 0.12) : row.hovered ? Theme.grey100 : "transparent"
    }
    contentItem: RowLayout {
        spacing: Theme.spacing
        ColumnLayout {
            spacing: Theme.spacingTight
            Layout.fillWidth: true
            Label {
                objectName: "pickerRowLabel"
                text: row.label
                font.weight: row.isDefault ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "pickerRowChip"
                visible: row.chipText.length > 0
                text: row.chipText
                font.pixelSize: Theme.textSizeSmall
                color: row.chipTinted ? row.Material.accentColor : Theme.grey700
                leftPadding: 8
                rightPadding: 8
                topPadding: 2
                bottomPadding: 2
                background: Rectangle {
                    radius: 10
                    color: row.chipTinted ? Qt.rgba(row.Material.accentColor.r, row.Material.accentColor.g, row.Material.accentColor.b, 0.15) : Theme.grey200
                }
            }
        }
        AppIcon {
            objectName: "pickerRowDefault"
            visible: row.isDefault
            name: "check"
            size: 20
            color: row.Material.accentColor
        }
    }
}
