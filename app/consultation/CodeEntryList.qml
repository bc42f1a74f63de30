import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A card's code entries as read-only rows: the code in a small chip, then its description.
ColumnLayout {
    id: list
    property var rows: null

    spacing: 6

    Repeater {
        model: list.rows
        delegate: RowLayout {
            required property string code
            required property string description
            Layout.fillWidth: true
            spacing: 10
            visible: code.trim().length > 0
            Rectangle {
                implicitWidth: codeLabel.implicitWidth + 14
                implicitHeight: codeLabel.implicitHeight + 6
                radius: 6
                color: "#EEF2FB"
                Layout.alignment: Qt.AlignTop
                Label {
                    id: codeLabel
                    anchors.centerIn: parent
                    text: code
                    color: "#1A3E8C"
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Label {
                text: description
                color: "#202124"
                font.pixelSize: 15
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }
}
