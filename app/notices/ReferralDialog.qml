import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The invitation to recommend the application at a milestone of documented patients. Opening
// it marks the milestone and every lower one as shown.
Dialog {
    id: dialog
    required property var notice

    objectName: "referralDialog"
    title: qsTr("referral.title")
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 440, 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        dialog.notice.opened()
        emailButton.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        RowLayout {
            spacing: 12
            AppIcon {
                name: "volunteer_activism"
                size: 48
                color: Material.accent
            }
            ColumnLayout {
                spacing: 0
                Label {
                    objectName: "referralMilestone"
                    text: dialog.notice.milestone.toLocaleString(Qt.locale(), "f", 0)
                    font.pixelSize: 28
                    font.bold: true
                }
                Label {
                    text: qsTr("referral.milestoneSubline")
                    color: "#5F6368"
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        Label {
            text: qsTr("referral.thanks")
            font.bold: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("referral.question")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            radius: height / 2
            color: "#E8F5E9"
            Layout.fillWidth: true
            implicitHeight: pill.implicitHeight + 12
            RowLayout {
                id: pill
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                AppIcon {
                    name: "redeem"
                    size: 18
                    color: "#2E7D32"
                }
                Label {
                    text: qsTr("referral.rewardPill")
                    color: "#2E7D32"
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    footer: ColumnLayout {
        spacing: 4
        IconTextButton {
            id: emailButton
            objectName: "referralEmail"
            highlighted: true
            Material.foreground: "white"
            iconName: "mail"
            text: qsTr("referral.ctaEmail")
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.notice.openReferralEmail()
                dialog.close()
            }
        }
        IconTextButton {
            objectName: "referralMore"
            flat: true
            iconName: "open_in_new"
            text: qsTr("referral.ctaMore")
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.notice.openProgrammePage()
                dialog.close()
            }
        }
        Button {
            objectName: "referralClose"
            flat: true
            text: qsTr("common.close")
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
    }
}
