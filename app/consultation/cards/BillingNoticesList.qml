import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The billing hints of the backend under their billing card: an amber notice box with one line
// per message, followed by a little space; nothing at all without messages.
Item {
    id: notices
    property var messages: []

    implicitHeight: messages.length > 0 ? box.implicitHeight + 8 : 0
    visible: messages.length > 0

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: lines.implicitHeight + 20
        radius: 6
        color: Theme.amberTint100
        border.width: 1
        border.color: Qt.rgba(0.96, 0.62, 0.04, 0.5)
        clip: true

        Rectangle {
            width: 3
            height: parent.height
            color: Theme.amber500
        }

        ColumnLayout {
            id: lines
            x: 14
            y: 10
            width: parent.width - 26
            spacing: Theme.spacingTight

            RowLayout {
                spacing: 6
                AppIcon {
                    name: "info"
                    size: 16
                    color: Theme.amber800
                }
                Label {
                    text: qsTr("conversation.billingNotices")
                    color: Theme.amber800
                    font.pixelSize: Theme.textSizeSmall
                    font.weight: Font.DemiBold
                }
            }
            Repeater {
                model: notices.messages
                delegate: RowLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    Rectangle {
                        width: 4
                        height: 4
                        radius: 2
                        color: Theme.brown700
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 7
                    }
                    Label {
                        objectName: "billingNotice"
                        text: modelData
                        color: Theme.brown700
                        font.pixelSize: Theme.textSizeBody
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
