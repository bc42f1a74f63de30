import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A small coloured box (under the sidebar's header, above the send control): an optional icon
// and a short text, in the notice's tint on a light wash of it.
Rectangle {
    id: notice
    property string text
    property string iconName
    property color tint: Theme.blue800

    Layout.leftMargin: 16
    Layout.rightMargin: 16
    implicitHeight: row.implicitHeight + 12
    radius: 6
    color: Qt.rgba(tint.r, tint.g, tint.b, 0.1)
    border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.4)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        AppIcon {
            visible: notice.iconName.length > 0
            name: notice.iconName
            size: 18
            color: notice.tint
        }
        Label {
            objectName: notice.objectName + ":text"
            text: notice.text
            color: notice.tint
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
