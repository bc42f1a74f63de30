import QtQuick
import Tirva.Ui

// One speaker turn of the translation: the speaker's label in semi-bold, then the selectable
// text, on a light-blue wash that fades out towards the right.
Item {
    id: bubble
    property string speaker
    property string text
    property bool partial: false

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\n/g, "<br/>");
    }

    implicitHeight: content.implicitHeight + 16
    clip: true

    // Square on the left: the rounded rectangle reaches past the left edge.
    Rectangle {
        x: -radius
        width: parent.width + radius
        height: parent.height
        radius: 10
        opacity: bubble.partial ? 0.5 : 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0.0
                color: Theme.blueTint300
            }
            GradientStop {
                position: 0.7
                color: Theme.blueTint300Clear
            }
        }
    }
    TextEdit {
        id: content
        objectName: "translationBubbleText"
        x: 12
        y: 8
        width: parent.width - 24
        readOnly: true
        selectByMouse: true
        activeFocusOnTab: false
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        font.pixelSize: Theme.textSizeBodyLarge
        font.italic: bubble.partial
        color: bubble.partial ? Theme.neutral500 : Theme.neutral800
        text: (bubble.speaker.length > 0 ? "<span style=\"font-weight:600\">" + bubble.escaped(bubble.speaker) + ": </span>" : "") + bubble.escaped(bubble.text)
    }
}
