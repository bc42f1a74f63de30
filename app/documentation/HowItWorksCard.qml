import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// How a text block is inserted by dictation, with the user's dictation hotkey.
SectionCard {
    id: card
    required property var screen
    signal createRequested

    component Step: RowLayout {
        id: step
        property int number
        default property alias content: stepContent.data
        spacing: 10
        Layout.fillWidth: true
        Rectangle {
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: Theme.primary
            Label {
                anchors.centerIn: parent
                text: step.number
                color: "white"
                font.bold: true
                font.pixelSize: Theme.textSizeSmall
            }
        }
        RowLayout {
            id: stepContent
            spacing: 6
            Layout.fillWidth: true
        }
    }

    Label {
        text: qsTr("textbausteine.howItWorks")
        font.bold: true
        font.pixelSize: Theme.textSizeSubtitle
    }
    Step {
        number: 1
        KeyCap {
            objectName: "hotkeyCap"
            text: card.screen.hotkeyLabel
        }
        Label {
            objectName: "step1Text"
            text: qsTr(card.screen.holdToTalk ? "textbausteine.step1.hold" : "textbausteine.step1.toggle")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Step {
        number: 2
        Label {
            text: qsTr("textbausteine.step2")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Step {
        number: 3
        Label {
            objectName: "step3Text"
            text: qsTr(card.screen.holdToTalk ? "textbausteine.step3.hold" : "textbausteine.step3.toggle")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    RowLayout {
        spacing: 6
        Label {
            text: qsTr("textbausteine.undoHint")
            color: Theme.grey700
        }
        KeyCap {
            text: "Strg"
        }
        Label {
            text: "+"
            color: Theme.grey700
        }
        KeyCap {
            text: "Z"
        }
    }
    Rectangle {
        color: Theme.grey50
        radius: 8
        border.color: Theme.grey200
        implicitHeight: example.implicitHeight + 24
        Layout.fillWidth: true
        ColumnLayout {
            id: example
            anchors.fill: parent
            anchors.margins: 12
            spacing: Theme.spacingTight
            Label {
                text: qsTr("textbausteine.example.say")
                font.bold: true
                font.pixelSize: Theme.textSizeCaption
                color: Theme.grey700
            }
            Label {
                text: "„Normalbefund Audiometrie“"
                font.italic: true
            }
            Label {
                text: qsTr("textbausteine.example.get")
                font.bold: true
                font.pixelSize: Theme.textSizeCaption
                color: Theme.grey700
                Layout.topMargin: 6
            }
            Label {
                text: qsTr("textbausteine.example.result")
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    Button {
        id: createButton
        objectName: "createBlockButton"
        highlighted: true
        text: qsTr(card.screen.blockCount > 0 ? "textbausteine.createNew" : "textbausteine.createFirst")
        contentItem: RowLayout {
            spacing: 6
            AppIcon {
                name: "add"
                size: 20
                color: "white"
            }
            Label {
                text: createButton.text
                color: "white"
                font.bold: true
            }
        }
        onClicked: card.createRequested()
    }
}
