import QtQuick
import QtQuick.Controls
import Tirva.Ui

// The consultation's header: back to the home screen (after leaving the consultation), the
// patient's name, the consent checkbox where the practice asks for it, the feedback button, the
// gender toggle once the gender is known or the user has quick templates, and the insurance
// toggle while a billing category may be among the user's categories.
GradientAppBar {
    id: header
    property var services: null
    property var screenState: null
    readonly property var ui: screenState ? screenState.ui : null

    // The feedback dialog, the run's part for this place (it belongs to the settings); made
    // afresh for each opening, so each starts with an empty message.
    function openFeedback() {
        const url = header.services ? header.services.pagePart("consultationFeedback") : "";
        if (url.length === 0 || !header.screenState)
            return;
        feedbackDialog.setSource(url, {
                "parent": header,
                "services": header.services,
                "patientId": header.screenState.patientId
            });
        if (feedbackDialog.item)
            feedbackDialog.item.open();
    }

    title: screenState ? screenState.titleText : ""
    backToolTipText: qsTr("conversation.back")
    backPops: !screenState
    onBackRequested: if (header.screenState)
        header.screenState.goHome()

    CheckBox {
        id: consent
        objectName: "consentCheckbox"
        visible: !!header.screenState && header.screenState.showConsentCheckbox
        anchors.verticalCenter: parent.verticalCenter
        checked: !!header.screenState && header.screenState.consentGiven
        text: qsTr("conversation.consentGiven")
        font.pixelSize: Theme.textSizeSmall
        onToggled: header.screenState.consentGiven = checked
    }
    ToolButton {
        objectName: "feedbackButton"
        anchors.verticalCenter: parent.verticalCenter
        contentItem: FeedbackIcon {
        }
        Accessible.name: qsTr("feedback.tooltip")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("feedback.tooltip")
        ToolTip.delay: 500
        onClicked: header.openFeedback()
    }
    Loader {
        id: feedbackDialog
        Connections {
            target: feedbackDialog.item
            function onClosed() {
                Qt.callLater(() => feedbackDialog.source = ""); // qmllint disable type
            }
        }
    }
    SegmentedToggle {
        objectName: "genderToggle"
        visible: !!header.screenState && header.screenState.genderControlVisible
        anchors.verticalCenter: parent.verticalCenter
        toolTipText: qsTr("conversation.patientGender.tooltip")
        // The female segment shows "w" but stands for "f".
        segments: [{
                "value": "m",
                "text": "m",
                "accessibleName": qsTr("conversation.patientGender.male")
            }, {
                "value": "f",
                "text": "w",
                "accessibleName": qsTr("conversation.patientGender.female")
            }]
        selected: header.ui ? header.ui.patientGender : ""
        animationDuration: 150
        onChosen: value => header.screenState.chooseGender(value)
    }
    SegmentedToggle {
        objectName: "patientTypeToggle"
        visible: !!header.screenState && header.screenState.patientTypeControlVisible
        anchors.verticalCenter: parent.verticalCenter
        segments: [{
                "value": "gkv",
                "text": "GKV",
                "accessibleName": "GKV"
            }, {
                "value": "privat",
                "text": "Privat",
                "accessibleName": "Privat"
            }]
        selected: header.ui ? (header.ui.isPrivate ? "privat" : "gkv") : ""
        animationDuration: 200
        onChosen: value => header.screenState.choosePatientType(value)
    }
}
