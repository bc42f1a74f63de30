import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The consultation's header: back to the home screen (after leaving the consultation), the
// patient's name, the consent checkbox where the practice asks for it, the gender toggle once
// the gender is known or the user has quick templates, and the insurance toggle while a
// billing category may be among the user's categories.
GradientAppBar {
    id: header
    property var screenState: null
    readonly property var ui: screenState ? screenState.ui : null

    title: screenState ? screenState.titleText : ""
    backToolTipText: qsTr("conversation.back")
    backPops: !screenState
    onBackRequested: if (header.screenState) header.screenState.goHome()

    CheckBox {
        id: consent
        objectName: "consentCheckbox"
        visible: !!header.screenState && header.screenState.showConsentCheckbox
        anchors.verticalCenter: parent.verticalCenter
        checked: !!header.screenState && header.screenState.consentGiven
        text: qsTr("conversation.consentGiven")
        font.pixelSize: 12
        onToggled: header.screenState.consentGiven = checked
    }
    SegmentedToggle {
        objectName: "genderToggle"
        visible: !!header.screenState && header.screenState.genderControlVisible
        anchors.verticalCenter: parent.verticalCenter
        toolTipText: qsTr("conversation.patientGender.tooltip")
        // The female segment shows "w" but stands for "f".
        segments: [{ value: "m", text: "m", accessibleName: qsTr("conversation.patientGender.male") },
                   { value: "f", text: "w", accessibleName: qsTr("conversation.patientGender.female") }]
        selected: header.ui ? header.ui.patientGender : ""
        animationDuration: 150
        onChosen: value => header.screenState.chooseGender(value)
    }
    SegmentedToggle {
        objectName: "patientTypeToggle"
        visible: !!header.screenState && header.screenState.patientTypeControlVisible
        anchors.verticalCenter: parent.verticalCenter
        segments: [{ value: "gkv", text: "GKV", accessibleName: "GKV" },
                   { value: "privat", text: "Privat", accessibleName: "Privat" }]
        selected: header.ui ? (header.ui.isPrivate ? "privat" : "gkv") : ""
        animationDuration: 200
        onChosen: value => header.screenState.choosePatientType(value)
    }
}
