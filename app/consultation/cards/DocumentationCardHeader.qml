import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// A documentation card's header: the title with the open gaps, and while the card is not
// edited its actions (AI version, re-run, copy, clear). A tap on it while editing closes the
// editor.
Item {
    id: root
    required property var card
    required property string key
    required property bool editing
    // The pointer is over the card.
    required property bool hovered
    // The clear action was pressed: the card asks first.
    signal clearRequested

    objectName: "card:" + key + ":header"
    implicitHeight: Math.max(header.implicitHeight, 32)

    // A tap on the header while editing closes the editor.
    MouseArea {
        anchors.fill: parent
        enabled: root.editing
        onClicked: root.card.finishEditing()
    }
    RowLayout {
        id: header
        anchors.fill: parent
        spacing: 0

        Label {
            text: root.card.title.toUpperCase()
            font.pixelSize: Theme.textSizeBody
            font.weight: 600
            font.letterSpacing: 0.8
            color: Theme.grey800
            elide: Text.ElideRight
            Layout.maximumWidth: header.width / 2
        }
        Rectangle {
            objectName: "card:" + root.key + ":openGaps"
            visible: !root.editing && root.card.openGaps > 0
            Layout.leftMargin: 10
            implicitWidth: gapsRow.implicitWidth + 16
            implicitHeight: 20
            radius: height / 2
            color: Theme.amberTint150
            Row {
                id: gapsRow
                anchors.centerIn: parent
                spacing: 5
                Rectangle {
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.amber700
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    objectName: "card:" + root.key + ":openGapsText"
                    text: I18n.withParams(qsTr("conversation.openGapsCount"), {
                            "count": String(root.card.openGaps)
                        })
                    color: Theme.ochre800
                    font.pixelSize: Theme.textSizeSmall
                    font.weight: Font.DemiBold
                }
            }
        }
        Item {
            Layout.fillWidth: true
        }

        // The actions, only while not editing; the group resizes smoothly.
        Item {
            visible: !root.editing
            clip: true
            implicitHeight: actions.implicitHeight
            implicitWidth: actions.implicitWidth
            Behavior on implicitWidth  {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.InOutQuad
                }
            }
            RowLayout {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Button {
                    objectName: "card:" + root.key + ":acceptAiVersion"
                    visible: root.card.hasPendingAiVersion
                    flat: true
                    text: qsTr("fieldProtection.acceptAiVersion")
                    font.pixelSize: Theme.textSizeSmall
                    topInset: 4
                    bottomInset: 4
                    background: Rectangle {
                        radius: 8
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.primary
                    }
                    Material.foreground: Theme.primary
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: qsTr("fieldProtection.acceptAiVersionTooltip")
                    onClicked: root.card.acceptAiVersion()
                }
                Item {
                    objectName: "card:" + root.key + ":rerun"
                    visible: root.card.rerunAvailable
                    implicitWidth: 36
                    implicitHeight: 36
                    opacity: root.card.retryBusy || root.hovered ? 1 : 0
                    Behavior on opacity  {
                        NumberAnimation {
                            duration: 200
                        }
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        visible: root.card.retryBusy
                        running: visible
                    }
                    IconButton {
                        anchors.centerIn: parent
                        visible: !root.card.retryBusy
                        enabled: root.card.canRetry
                        iconName: "refresh"
                        iconSize: 20
                        toolTipText: qsTr("categorization.retryField")
                        onClicked: root.card.retry()
                    }
                }
                IconButton {
                    objectName: "card:" + root.key + ":copy"
                    visible: root.hovered && root.card.hasContent
                    enabled: visible
                    iconName: "content_copy"
                    iconSize: 20
                    toolTipText: "Copy to clipboard"
                    onClicked: root.card.copyToClipboard()
                }
                IconButton {
                    objectName: "clearCategoryButton"
                    visible: root.hovered && root.card.hasContent
                    enabled: visible
                    iconName: "delete"
                    iconSize: 20
                    toolTipText: qsTr("category.clearTooltip")
                    onClicked: root.clearRequested()
                }
            }
        }
    }
}
