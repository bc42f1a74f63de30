import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The hint during a recording: how to speak to the assistant, with two example phrases.
Rectangle {
    id: card
    signal dismissed

    objectName: "coachCard"
    implicitWidth: Math.min(360, row.implicitWidth + 24)
    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: Theme.blueTint110
    border.color: Theme.slate250

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 12
        spacing: 10
        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: "white"
            border.color: Theme.slate250
            Layout.alignment: Qt.AlignTop
            AppIcon {
                anchors.centerIn: parent
                name: "mic_none"
                size: 18
                color: Theme.liveBlue
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.maximumWidth: 360 - 32 - 24 - 44
            Label {
                text: qsTr("coachCard.intro")
                color: Theme.grey700
                font.pixelSize: Theme.textSizeSmall
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Repeater {
                model: ["coachCard.phrase", "coachCard.phraseAlt"]
                Label {
                    required property string modelData
                    text: qsTr(modelData)
                    color: Theme.surfaceText
                    font.pixelSize: Theme.textSizeSmall
                    font.weight: Font.DemiBold
                    font.italic: true
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        DismissIconButton {
            objectName: "dismissCoachCard"
            toolTipText: qsTr("coachCard.dismiss")
            Layout.alignment: Qt.AlignTop
            onClicked: card.dismissed()
        }
    }
}
