import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One announcement: its picture, its Markdown text (not selectable, links inert) and, when it
// has one, the button to its video. Shown once per computer: opening marks it seen.
Dialog {
    id: dialog
    required property var notice

    objectName: "announcementDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 488, 440 + leftPadding + rightPadding)
    height: Math.min(implicitHeight, Overlay.overlay ? Overlay.overlay.height - 48 : implicitHeight)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        dialog.notice.opened();
        gotItButton.forceActiveFocus();
    }

    header: Item {
        implicitHeight: titleRow.implicitHeight + 40
        RowLayout {
            id: titleRow
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 24
            anchors.bottomMargin: 16
            spacing: 10
            Rectangle {
                implicitWidth: 32
                implicitHeight: 32
                radius: 8
                color: Theme.blueTint190
                AppIcon {
                    anchors.centerIn: parent
                    name: "campaign"
                    size: 20
                    color: Material.accent
                }
            }
            Label {
                objectName: "announcementTitle"
                text: dialog.notice.title
                font.bold: true
                font.pixelSize: Theme.textSizeTitle
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    contentItem: ScrollView {
        id: scroller
        clip: true
        contentWidth: availableWidth
        ColumnLayout {
            width: scroller.availableWidth
            spacing: Theme.spacingSection
            Item {
                objectName: "announcementPicture"
                visible: dialog.notice.hasImage
                Layout.fillWidth: true
                Layout.preferredHeight: picture.status === Image.Error || dialog.notice.imageUrl.length === 0 ? 90 : 170
                Image {
                    id: picture
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: dialog.notice.imageUrl
                    fillMode: Image.PreserveAspectCrop
                    clip: true
                    asynchronous: true
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    running: picture.status === Image.Loading
                    visible: running
                }
                Rectangle {
                    objectName: "announcementImageError"
                    anchors.fill: parent
                    visible: picture.status === Image.Error || dialog.notice.imageUrl.length === 0
                    radius: 10
                    color: Theme.grey100
                    Label {
                        anchors.centerIn: parent
                        text: qsTr("announcement.imageError")
                        color: Theme.grey700
                    }
                }
            }
            Label {
                objectName: "announcementBody"
                text: dialog.notice.markdownBody
                textFormat: Text.MarkdownText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    footer: DialogButtonBox {
        IconTextButton {
            objectName: "announcementVideo"
            visible: dialog.notice.hasVideo
            highlighted: true
            Material.foreground: "white"
            iconName: "play_arrow"
            text: dialog.notice.ctaLabel.length > 0 ? dialog.notice.ctaLabel : qsTr("announcement.watchVideo")
            onClicked: {
                dialog.notice.openVideo();
                dialog.close();
            }
        }
        Button {
            id: gotItButton
            objectName: "announcementGotIt"
            flat: true
            text: qsTr("announcement.gotIt")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
    }
}
