import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The live transcript: the final text and the one still being spoken, each speaker on a
// paragraph of its own, following the newest words. The sidebar's header row is above it.
Pane {
    id: panel
    property var screenState: null
    readonly property string text: screenState ? screenState.transcript.displayText : ""

    padding: 12
    background: Rectangle { color: "#FAFBFE" }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            TextArea {
                id: transcriptText
                objectName: "transcriptText"
                readOnly: true
                activeFocusOnTab: false
                wrapMode: TextEdit.Wrap
                text: panel.text
                background: null
                onTextChanged: cursorPosition = length
            }
        }
    }
}
