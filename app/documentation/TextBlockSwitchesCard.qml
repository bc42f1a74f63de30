import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The two switches that let the normal-findings templates and the quick templates act as
// text blocks.
SectionCard {
    id: card
    required property var screen
    signal viewTemplatesRequested

    // One switch with its title and explanation. A failed write puts the stored value back,
    // so the switch follows the state again after every toggle.
    component SwitchRow: RowLayout {
        id: switchRow
        property string name
        property string titleKey
        property string subtitleKey
        property bool value
        default property alias extra: texts.data
        signal toggledTo(bool value)
        spacing: Theme.spacingSection
        Layout.fillWidth: true

        ColumnLayout {
            id: texts
            spacing: Theme.spacingTight
            Layout.fillWidth: true
            Label {
                text: qsTr(switchRow.titleKey)
                font.bold: true
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: qsTr(switchRow.subtitleKey)
                color: Theme.grey700
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Switch {
            objectName: switchRow.name
            checked: switchRow.value
            onToggled: {
                switchRow.toggledTo(checked);
                checked = Qt.binding(() => switchRow.value);
            }
            Accessible.name: qsTr(switchRow.titleKey)
        }
    }

    SwitchRow {
        name: "normalFindingsSwitch"
        titleKey: "textbausteine.normalbefund.title"
        subtitleKey: "textbausteine.normalbefund.subtitle"
        value: card.screen.useNormalFindings
        onToggledTo: value => card.screen.setNormalFindingsBlocks(value)

        Button {
            id: viewTemplates
            objectName: "viewTemplates"
            flat: true
            leftPadding: 0
            text: qsTr("textbausteine.viewTemplates")
            contentItem: RowLayout {
                spacing: Theme.spacingTight
                Label {
                    text: viewTemplates.text
                    color: Theme.primary
                }
                AppIcon {
                    name: "arrow_forward"
                    size: 18
                    color: Theme.primary
                }
            }
            onClicked: card.viewTemplatesRequested()
        }
    }
    Rectangle {
        color: Theme.grey200
        Layout.preferredHeight: 1
        Layout.fillWidth: true
    }
    SwitchRow {
        name: "quickTemplatesSwitch"
        titleKey: "textbausteine.schnellvorlagen.title"
        subtitleKey: "textbausteine.schnellvorlagen.subtitle"
        value: card.screen.useQuickTemplates
        onToggledTo: value => card.screen.setQuickTemplateBlocks(value)
    }
}
