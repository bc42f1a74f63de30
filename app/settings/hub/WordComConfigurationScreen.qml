import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// "/word-com/configuration": the word-processor mode needs no settings on this device; the
// page explains how it is used and what it does to the open letter.
Page {
    id: page
    required property var services
    property var routeArguments

    objectName: "page:/word-com/configuration"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: qsTr("wordCom.settings.title")
        maxContentWidth: 900
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 760

        SettingsCard {
            padding: 20
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingSection
                RowLayout {
                    spacing: Theme.spacingWide
                    Layout.fillWidth: true
                    AppIcon {
                        name: "description"
                        color: Theme.primary
                    }
                    Label {
                        objectName: "wordComNoConfiguration"
                        text: qsTr("wordCom.settings.noConfiguration")
                        font.pixelSize: Theme.textSizeTitle
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
                Label {
                    text: qsTr("wordCom.settings.instructions")
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        SettingsCard {
            padding: 20
            Label {
                width: parent.width
                text: qsTr("wordCom.settings.safety")
                wrapMode: Text.Wrap
            }
        }
    }
}
