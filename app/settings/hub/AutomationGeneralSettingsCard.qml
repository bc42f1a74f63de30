import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The hub's device-wide switches: the template picker entry, test audio with its sample,
// automatic gain, and clearing the coordinate cache before each automation run.
SettingsCard {
    id: card
    required property var general
    signal templatePickerRequested

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing

        RowLayout {
            spacing: 10
            AppIcon {
                name: "tune"
                color: Theme.primary
            }
            Label {
                text: qsTr("automation.generalSettings.title")
                font.pixelSize: Theme.textSizeSubtitle
                font.weight: Font.DemiBold
            }
        }
        SettingsEntry {
            objectName: "pvsTemplateEntry"
            iconName: "settings_suggest"
            title: qsTr("pvsTemplate.pickerTitle")
            subtitle: qsTr("pvsTemplate.settingsHint")
            onClicked: card.templatePickerRequested()
        }
        SettingsSwitch {
            objectName: "testAudioSwitch"
            iconName: "graphic_eq"
            title: qsTr("audio.testAudio.title")
            subtitle: qsTr("audio.testAudio.description")
            value: card.general.useTestAudio
            onChangedByUser: checked => card.general.setUseTestAudio(checked)
        }
        RowLayout {
            objectName: "testAudioChoice"
            visible: card.general.useTestAudio && card.general.samples.length >= 2
            spacing: Theme.spacingSection
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Label {
                text: "Select Audio File"
                font.weight: Font.Medium
                Layout.fillWidth: true
            }
            ComboBox {
                id: samples
                objectName: "testAudioSamples"
                model: card.general.samples
                textRole: "label"
                valueRole: "fileName"
                implicitWidth: 260
                // `count` makes it look again once the list is filled.
                currentIndex: count > 0 ? indexOfValue(card.general.selectedTestAudio) : -1
                onActivated: {
                    card.general.selectTestAudio(currentValue);
                    // Follows the stored choice again, which a failed write leaves unchanged.
                    currentIndex = Qt.binding(() => count > 0 ? indexOfValue(card.general.selectedTestAudio) : -1);
                }
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    objectName: "testAudioSample:" + modelData.fileName
                    width: samples.width
                    highlighted: samples.highlightedIndex === index
                    contentItem: ColumnLayout {
                        spacing: 2
                        Label {
                            text: modelData.label
                            font.pixelSize: Theme.textSizeBodyLarge
                            font.weight: Font.Medium
                        }
                        Label {
                            text: modelData.description
                            font.pixelSize: Theme.textSizeCaption
                            color: Theme.grey700
                        }
                    }
                }
            }
        }
        ColumnLayout {
            objectName: "testAudioInfo"
            visible: card.general.useTestAudio && card.general.samples.length < 2 && card.general.audioInfo.filename !== undefined
            spacing: 2
            Layout.leftMargin: 16
            Label {
                text: "Audio Information"
                font.weight: Font.DemiBold
            }
            Label {
                text: "• File: " + (card.general.audioInfo.filename || "")
            }
            Label {
                objectName: "testAudioSize"
                text: "• Size: " + Number(card.general.audioInfo.sizeKB || 0).toFixed(1) + " KB"
            }
            Label {
                objectName: "testAudioDuration"
                text: "• Duration: " + Number(card.general.audioInfo.durationSeconds || 0).toFixed(1) + "s"
            }
        }
        SettingsSwitch {
            objectName: "autoGainSwitch"
            iconName: "mic"
            title: qsTr("audio.autoGain.title")
            subtitle: qsTr("audio.autoGain.description")
            value: card.general.audioAutoGain
            onChangedByUser: checked => card.general.setAudioAutoGain(checked)
        }
        MenuSeparator {
            Layout.fillWidth: true
        }
        SettingsSwitch {
            objectName: "clearCacheSwitch"
            iconName: "cached"
            title: "Clear Cache Before Execution"
            subtitle: "Clear coordinate cache before each automation run. Improves reliability but slightly slower. Recommended: ON"
            value: card.general.clearCacheBeforeExecution
            onChangedByUser: checked => card.general.setClearCacheBeforeExecution(checked)
        }
    }
}
