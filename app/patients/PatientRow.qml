import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One patient of the list: the decrypted name (or why there is none), when the patient was
// created, whether the documentation was sent, and the actions. Swiping it from the end
// towards the start deletes, after a confirmation; the card always slides back.
SwipeDelegate {
    id: row
    required property int index
    required property string patientId
    required property bool valid
    required property string name
    required property string nameState
    required property string failureKey
    required property string createdLabel
    required property bool sent
    required property bool pickedUp
    signal openRequested
    signal deleteRequested
    // Shown with its name still to decrypt: a row in view is named before the rest.
    signal nameRequested

    objectName: "patientRow:" + index
    width: ListView.view ? ListView.view.width : implicitWidth
    topInset: 4
    bottomInset: 4
    topPadding: 16
    bottomPadding: 16
    leftPadding: 16
    rightPadding: 8
    swipe.enabled: valid
    Accessible.name: nameText.text

    Component.onCompleted: if (valid && nameState === "pending")
        nameRequested()
    onClicked: if (valid)
        openRequested()
    Keys.onReturnPressed: if (valid)
        openRequested()
    Keys.onEnterPressed: if (valid)
        openRequested()
    swipe.onCompleted: {
        row.deleteRequested();
        swipe.close();
    }

    background: Rectangle {
        color: row.down ? Theme.grey100 : "white"
        radius: 8
        border.color: row.visualFocus ? Material.accent : Theme.slate200
        border.width: row.visualFocus ? 2 : 1
    }

    swipe.right: Rectangle {
        // Only behind a card on the move, within the card's insets.
        visible: row.swipe.position < 0
        y: row.topInset
        width: parent.width
        height: parent.height - row.topInset - row.bottomInset
        radius: 8
        color: Theme.error
        AppIcon {
            name: "delete"
            color: "white"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    contentItem: RowLayout {
        spacing: Theme.spacingWide
        ColumnLayout {
            spacing: Theme.spacingTight
            Layout.fillWidth: true
            Label {
                id: nameText
                objectName: "patientName"
                text: !row.valid ? qsTr("patients.invalidData") : row.nameState === "named" ? row.name : row.nameState === "failed" ? qsTr(row.failureKey) : qsTr("ui.decrypting")
                font.bold: row.nameState === "named"
                font.pixelSize: Theme.textSizeSubtitle
                color: row.nameState === "failed" ? Theme.amberDark : Theme.surfaceText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                objectName: "createdLabel"
                visible: row.valid
                text: row.createdLabel
                color: Theme.grey700
                Layout.fillWidth: true
            }
        }
        Rectangle {
            objectName: "sentChip"
            visible: row.valid && row.sent
            radius: height / 2
            color: Theme.greenTint100
            implicitWidth: chipRow.implicitWidth + 20
            implicitHeight: chipRow.implicitHeight + 8
            RowLayout {
                id: chipRow
                anchors.centerIn: parent
                spacing: Theme.spacingTight
                AppIcon {
                    name: "check"
                    size: 18
                    color: Theme.success
                }
                Label {
                    objectName: "sentChipText"
                    text: row.pickedUp ? qsTr("patients.pickedUp") : qsTr("patients.sent")
                    color: Theme.success
                    font.pixelSize: Theme.textSizeSmall
                }
            }
        }
        IconButton {
            objectName: "patient-menu-" + row.patientId
            visible: row.valid
            iconName: "more_vert"
            toolTipText: qsTr("patients.moreActions")
            onClicked: menu.open()

            Menu {
                id: menu
                x: parent.width - width
                y: parent.height
                MenuItem {
                    objectName: "deleteAction"
                    text: qsTr("patients.deleteAction")
                    contentItem: RowLayout {
                        spacing: Theme.spacingWide
                        AppIcon {
                            name: "delete"
                            size: 20
                            color: Theme.error
                        }
                        Label {
                            text: qsTr("patients.deleteAction")
                            color: Theme.error
                        }
                    }
                    onTriggered: row.deleteRequested()
                }
            }
        }
    }
}
