import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The writing style of new documentation, chosen apart for the history and the recommendation.
SectionCard {
    id: card
    required property var screen
    readonly property var mode: screen.outputMode

    // One choosable style of a section: its title and, set off by a line, an example.
    component StyleOption: ColumnLayout {
        id: option
        required property string section
        required property string style
        required property string titleKey
        required property string exampleKey
        readonly property string current: section === "anamnese" ? card.mode.outputMode : card.mode.recommendation
        spacing: Theme.spacingTight
        Layout.fillWidth: true

        RadioButton {
            objectName: "style:" + option.section + ":" + option.style
            text: qsTr(option.titleKey)
            checkable: false
            checked: option.current === option.style
            onClicked: card.screen.chooseStyle(option.section, option.style)
        }
        RowLayout {
            spacing: 10
            Layout.leftMargin: 44
            Layout.fillWidth: true
            Rectangle {
                color: Theme.slate300
                Layout.preferredWidth: 2
                Layout.fillHeight: true
            }
            Label {
                text: qsTr(option.exampleKey)
                color: Theme.grey700
                font.italic: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    component SectionBlock: ColumnLayout {
        id: block
        required property string section
        required property string headingKey
        spacing: 6
        Layout.fillWidth: true

        RowLayout {
            spacing: Theme.spacingWide
            Layout.fillWidth: true
            Label {
                text: qsTr(block.headingKey).toUpperCase()
                font.bold: true
                font.letterSpacing: 0.8
                color: Theme.grey800
            }
            Rectangle {
                color: Theme.grey300
                Layout.preferredHeight: 1
                Layout.fillWidth: true
            }
        }
        StyleOption {
            section: block.section
            style: "short"
            titleKey: "outputMode.knapp"
            exampleKey: "outputMode.knappExample." + block.section
        }
        StyleOption {
            section: block.section
            style: "prosaic"
            titleKey: "outputMode.brief"
            exampleKey: "outputMode.briefExample." + block.section
        }
    }

    RowLayout {
        spacing: 10
        AppIcon {
            name: "edit_note"
            color: Theme.primary
        }
        Label {
            text: qsTr("profile.writingStyle.title")
            font.bold: true
            font.pixelSize: Theme.textSizeTitle
        }
    }
    Label {
        text: qsTr("profile.writingStyle.subtitle")
        color: Theme.grey700
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    BusyIndicator {
        objectName: "writingStyleLoading"
        visible: card.mode.isLoading
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }
    SectionBlock {
        visible: !card.mode.isLoading
        section: "anamnese"
        headingKey: "outputMode.sectionAnamnese"
    }
    SectionBlock {
        visible: !card.mode.isLoading
        section: "empfehlung"
        headingKey: "outputMode.sectionEmpfehlung"
    }
}
