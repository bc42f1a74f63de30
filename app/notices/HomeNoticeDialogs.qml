import QtQuick

// The dialogs of the home screen's notices; they open when their notice is ready.
Item {
    id: root
    required property var notices
    // From the call that opens a dialog until the call that closes it, transitions aside: a
    // dialog that is fading out covers nothing any more.
    readonly property bool anyOpen: showing > 0
    property int showing: 0
    // A message bar for the screen: `kind` is "error".
    signal messageRequested(string kind, string text)

    UpdateDialog {
        id: updateDialog
        onAboutToShow: root.showing++
        onAboutToHide: root.showing--
        notice: root.notices.update
        onInstallRequested: {
            progressDialog.open();
            root.notices.update.install();
        }
    }
    UpdateProgressDialog {
        id: progressDialog
        onAboutToShow: root.showing++
        onAboutToHide: root.showing--
    }
    AnnouncementDialog {
        id: announcementDialog
        onAboutToShow: root.showing++
        onAboutToHide: root.showing--
        notice: root.notices.announcement
    }
    ReferralDialog {
        id: referralDialog
        onAboutToShow: root.showing++
        onAboutToHide: root.showing--
        notice: root.notices.referral
    }
    ConfigProposalDialog {
        id: proposalDialog
        onAboutToShow: root.showing++
        onAboutToHide: root.showing--
        notices: root.notices.proposals
    }

    Connections {
        target: root.notices.update
        function onOffered() {
            updateDialog.open();
        }
        function onInstallFailed() {
            progressDialog.close();
            root.messageRequested("error", qsTr("error.update"));
        }
    }
    Connections {
        target: root.notices.announcement
        function onReady() {
            announcementDialog.open();
        }
    }
    Connections {
        target: root.notices.referral
        function onReady() {
            referralDialog.open();
        }
    }
}
