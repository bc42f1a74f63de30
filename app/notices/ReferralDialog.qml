import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The invitation to recommend the application: at a milestone of documented patients (the
// number over a light blue band), or asked for from the settings (a badge and the title).
// Opening it at a milestone marks the milestone and every lower one as shown.
Dialog {
    id: dialog
    required property var notice
    readonly property bool atMilestone: dialog.notice.milestone > 0

    objectName: "referralDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 430, 430)
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        dialog.notice.opened();
        emailButton.forceActiveFocus();
    }

    background: Rectangle {
        radius: 16
        color: "white"
    }

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            objectName: "referralHeader"
            color: Theme.blueTint240
            radius: 16
            clip: true
            Layout.fillWidth: true
            implicitHeight: 150

            // The band's lower corners are square: only the dialog's top is rounded.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: parent.color
            }

            // Confetti at fixed places: round dots and tilted squares.
            Repeater {
                model: [{
                        "x": 0.08,
                        "y": 0.22,
                        "size": 8,
                        "color": Theme.primary,
                        "square": false
                    }, {
                        "x": 0.20,
                        "y": 0.70,
                        "size": 7,
                        "color": Theme.yellow600,
                        "square": true
                    }, {
                        "x": 0.31,
                        "y": 0.12,
                        "size": 6,
                        "color": Theme.green500,
                        "square": true
                    }, {
                        "x": 0.70,
                        "y": 0.14,
                        "size": 7,
                        "color": Theme.red500,
                        "square": false
                    }, {
                        "x": 0.80,
                        "y": 0.64,
                        "size": 8,
                        "color": Theme.primary,
                        "square": true
                    }, {
                        "x": 0.90,
                        "y": 0.30,
                        "size": 6,
                        "color": Theme.yellow600,
                        "square": false
                    }, {
                        "x": 0.12,
                        "y": 0.48,
                        "size": 5,
                        "color": Theme.red500,
                        "square": true
                    }, {
                        "x": 0.62,
                        "y": 0.80,
                        "size": 5,
                        "color": Theme.green500,
                        "square": false
                    }]
                Rectangle {
                    required property var modelData
                    x: modelData.x * parent.width
                    y: modelData.y * parent.height
                    width: modelData.size
                    height: modelData.size
                    radius: modelData.square ? 1 : modelData.size / 2
                    rotation: modelData.square ? 30 : 0
                    color: modelData.color
                    opacity: 0.8
                }
            }

            ColumnLayout {
                anchors.centerIn: parent
                spacing: 6

                Rectangle {
                    visible: !dialog.atMilestone
                    width: 64
                    height: 64
                    radius: 32
                    color: "white"
                    Layout.alignment: Qt.AlignHCenter
                    AppIcon {
                        anchors.centerIn: parent
                        name: "groups"
                        size: 36
                        color: Theme.primary
                    }
                }
                Label {
                    objectName: "referralTitle"
                    visible: !dialog.atMilestone
                    text: qsTr("referral.title")
                    font.pixelSize: Theme.textSizeHeadline
                    font.bold: true
                    Layout.alignment: Qt.AlignHCenter
                }
                Row {
                    visible: dialog.atMilestone
                    Layout.alignment: Qt.AlignHCenter
                    Label {
                        objectName: "referralMilestone"
                        text: dialog.notice.milestone.toLocaleString(Qt.locale(), "f", 0)
                        font.pixelSize: 44
                        font.bold: true
                        color: Theme.primary
                    }
                    Label {
                        text: "+"
                        font.pixelSize: 26
                        font.bold: true
                        color: Theme.primary
                    }
                }
                Label {
                    visible: dialog.atMilestone
                    text: qsTr("referral.milestoneSubline")
                    color: Theme.grey800
                    Layout.alignment: Qt.AlignHCenter
                }
            }

            IconButton {
                objectName: "referralClose"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                iconName: "close"
                toolTipText: qsTr("common.close")
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: dialog.close()
            }
        }

        ColumnLayout {
            spacing: Theme.spacingWide
            Layout.fillWidth: true
            Layout.margins: 24

            Label {
                objectName: "referralThanks"
                visible: dialog.atMilestone
                text: qsTr("referral.thanks")
                font.weight: Font.DemiBold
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
                color: Theme.green50
                Layout.fillWidth: true
                implicitHeight: pill.implicitHeight + 12
                RowLayout {
                    id: pill
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: Theme.spacing
                    AppIcon {
                        name: "groups"
                        size: 18
                        color: Theme.green800
                    }
                    Label {
                        text: qsTr("referral.rewardPill")
                        color: Theme.green800
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
            IconTextButton {
                id: emailButton
                objectName: "referralEmail"
                highlighted: true
                Material.accent: Theme.primary
                Material.foreground: "white"
                iconName: "mail"
                text: qsTr("referral.ctaEmail")
                Layout.fillWidth: true
                Layout.topMargin: 4
                onClicked: {
                    dialog.notice.openReferralEmail();
                    dialog.close();
                }
            }
            Button {
                objectName: "referralMore"
                flat: true
                Material.foreground: Theme.grey700
                text: qsTr("referral.ctaMore")
                Layout.fillWidth: true
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    dialog.notice.openProgrammePage();
                    dialog.close();
                }
            }
        }
    }
}
