import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// The switch between the transcript as spoken and its German translation.
Row {
    id: viewSwitch
    required property var translation

    Repeater {
        model: [{
                "german": false,
                "key": "conversation.translate.viewOriginal",
                "name": "viewOriginal"
            }, {
                "german": true,
                "key": "conversation.translate.viewGerman",
                "name": "viewGerman"
            }]
        delegate: AbstractButton {
            id: segment
            required property var modelData
            readonly property bool selected: modelData.german === viewSwitch.translation.germanViewSelected

            objectName: modelData.name
            implicitHeight: 26
            implicitWidth: label.implicitWidth + 20
            anchors.verticalCenter: parent.verticalCenter
            background: Rectangle {
                radius: 13
                color: segment.selected ? segment.Material.primary : "transparent"
                border.width: segment.visualFocus ? 2 : 0
                border.color: Theme.surfaceText
            }
            contentItem: Label {
                id: label
                text: qsTr(segment.modelData.key)
                font.pixelSize: Theme.textSizeSmall
                font.weight: segment.selected ? Font.DemiBold : Font.Normal
                color: segment.selected ? "white" : Theme.neutral600
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: viewSwitch.translation.chooseView(modelData.german)
        }
    }
}
