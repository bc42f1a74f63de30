import QtQuick
import QtQuick.Controls

// The dialogs of the home screen's notices; they open when their notice is ready.
Item {
    id: root
    required property var notices
    readonly property bool anyOpen: updateDialog.visible || progressDialog.visible
                                    || announcementDialog.visible || referralDialog.visible
                                    || proposalDialog.visible
    // A message bar for the screen: `kind` is "error".
    signal messageRequested(string kind, string text)

    UpdateDialog {
        id: updateDialog
        notice: root.notices.update
        onInstallRequested: {
            progressDialog.open()
            root.notices.update.install()
        }
    }
    UpdateProgressDialog {
        id: progressDialog
    }
    AnnouncementDialog {
        id: announcementDialog
        notice: root.notices.announcement
    }
    ReferralDialog {
        id: referralDialog
        notice: root.notices.referral
    }
    ConfigProposalDialog {
        id: proposalDialog
        notices: root.notices.proposals
    }

    Connections {
        target: root.notices.update
        function onOffered() { updateDialog.open() }
        function onInstallFailed() {
            progressDialog.close()
            root.messageRequested("error", qsTr("error.update"))
        }
    }
    Connections {
        target: root.notices.announcement
        function onReady() { announcementDialog.open() }
    }
    Connections {
        target: root.notices.referral
        function onReady() { referralDialog.open() }
    }
}
