import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// A section of the configuration pages: icon and bold title above its content.
Frame {
    id: card
    property string title
    property string iconName
    default property alias content: column.data
    Layout.fillWidth: true
    background: Rectangle {
        color: "white"
        radius: 8
        border.color: Theme.grey300
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10
        RowLayout {
            AppIcon {
                name: card.iconName
                color: Theme.primary
            }
            Label {
                text: card.title
                font.bold: true
                font.pixelSize: Theme.textSizeSubtitle
                Layout.fillWidth: true
            }
        }
    }
}
