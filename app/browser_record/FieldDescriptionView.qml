import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A chosen field as a mapping row shows it: up to two chips, or its selector as one line.
Item {
    id: view
    property var description: ({
            "chips": [],
            "line": ""
        })

    implicitHeight: Math.max(chipRow.implicitHeight, lineLabel.implicitHeight)
    implicitWidth: chipRow.visible ? chipRow.implicitWidth : lineLabel.implicitWidth
    RowLayout {
        id: chipRow
        anchors.fill: parent
        visible: view.description.chips.length > 0
        spacing: Theme.spacingTight
        Repeater {
            model: view.description.chips
            TextKindChip {
                required property var modelData
                kind: modelData.kind
                text: modelData.text
                radiusSize: 4
                Layout.maximumWidth: 220
            }
        }
        Item {
            Layout.fillWidth: true
        }
    }
    Label {
        id: lineLabel
        anchors.fill: parent
        visible: !chipRow.visible
        text: view.description.line
        font.family: "monospace"
        font.pixelSize: Theme.textSizeBody
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
