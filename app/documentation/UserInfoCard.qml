import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The user's name and specialty, with the button that stores what changed.
SectionCard {
    id: card
    required property var screen
    readonly property alias nameField: nameField

    function specialtyLabel(key) {
        const text = qsTr("profile.specialty." + key);
        return text === "profile.specialty." + key ? key : text;
    }

    Label {
        text: qsTr("profile.userInformation")
        font.bold: true
        font.pixelSize: Theme.textSizeTitle
    }
    BusyIndicator {
        objectName: "userInfoLoading"
        visible: card.screen.isLoading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    ColumnLayout {
        visible: !card.screen.isLoading
        spacing: Theme.spacingWide
        Layout.fillWidth: true

        Label {
            text: "Name"
            color: Theme.grey700
        }
        TextField {
            id: nameField
            objectName: "nameField"
            text: card.screen.username
            onTextEdited: card.screen.username = text
            onAccepted: card.screen.saveUserInfo()
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("profile.specialty")
            color: Theme.grey700
        }
        ComboBox {
            objectName: "specialtyBox"
            model: card.screen.specialties
            currentIndex: card.screen.specialties.indexOf(card.screen.selectedSpecialty)
            displayText: currentIndex >= 0 ? card.specialtyLabel(currentText) : ""
            delegate: ItemDelegate {
                required property string modelData
                required property int index
                objectName: "specialty:" + modelData
                width: ListView.view.width
                text: card.specialtyLabel(modelData)
                highlighted: ListView.isCurrentItem
            }
            onActivated: index => card.screen.selectedSpecialty = card.screen.specialties[index]
            Layout.fillWidth: true
        }
        BusyButton {
            objectName: "saveProfile"
            text: qsTr("profile.save")
            busy: card.screen.isSaving
            enabled: card.screen.canSave
            onClicked: card.screen.saveUserInfo()
        }
    }
}
