import QtQuick
import QtQuick.Controls
import Tirva.Ui

// The consultation's header: back to the home screen (after leaving the consultation), the
// patient's name, and the gender toggle once the gender is known or the user has quick
// templates.
GradientAppBar {
    id: header
    property var screenState: null
    readonly property var ui: screenState ? screenState.ui : null

    title: screenState ? screenState.titleText : ""
    backPops: !screenState
    onBackRequested: if (header.screenState) header.screenState.goHome()

    Row {
        objectName: "genderToggle"
        visible: !!header.screenState && header.screenState.genderControlVisible
        spacing: 2
        Repeater {
            model: [{ gender: "m", icon: "male", key: "conversation.patientGender.male" },
                    { gender: "f", icon: "female", key: "conversation.patientGender.female" }]
            IconButton {
                required property var modelData
                objectName: "gender:" + modelData.gender
                iconName: modelData.icon
                toolTipText: qsTr(modelData.key)
                iconColor: !!header.ui && header.ui.patientGender === modelData.gender
                           ? "#1A73E8" : "#5F6368"
                onClicked: header.screenState.chooseGender(modelData.gender)
            }
        }
    }
}
