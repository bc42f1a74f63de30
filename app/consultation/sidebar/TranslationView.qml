import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The live German translation as a column of speaker bubbles: the confirmed text first, then
// the still changing tail in light italics.
Pane {
    id: view
    required property var translation

    background: null

    ColumnLayout {
        width: parent.width
        spacing: 10

        Label {
            objectName: "translationPlaceholder"
            visible: view.translation.placeholderText.length > 0
            text: view.translation.placeholderText
            font.italic: true
            color: Theme.neutral600
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.topMargin: 24
        }
        Label {
            objectName: "translationSourceLanguage"
            visible: view.translation.placeholderText.length === 0 && view.translation.sourceLanguageText.length > 0
            text: view.translation.sourceLanguageText
            font.pixelSize: Theme.textSizeSmall
            color: Theme.neutral600
        }
        // The bubbles change with every update: their Repeater sits in a Column of its own, since
        // a layout that holds a Repeater's delegates directly can keep one that was destroyed.
        Column {
            id: bubbles
            spacing: 10
            Layout.fillWidth: true

            Repeater {
                model: view.translation.bubbles
                delegate: SpeakerBubble {
                    required property var modelData
                    width: bubbles.width
                    speaker: modelData.speaker
                    text: modelData.text
                    partial: modelData.partial
                }
            }
        }
    }
}
