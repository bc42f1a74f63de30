import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The live transcript with each speaker on a paragraph of its own: a search with its matches
// marked, and a copy button. Its text and search are its own, so a panel shown anew starts
// afresh. Without text it shows a busy mark while the patient loads, "listening" while a
// session runs, and nothing otherwise.
Pane {
    id: panel
    required property var sidebarState
    readonly property var textState: sidebarState.createTranscriptState(panel)
    readonly property bool hasText: textState.displayText.length > 0
    readonly property int matchCount: textState.matches.length

    background: null

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing

        RowLayout {
            visible: panel.hasText
            Layout.fillWidth: true
            spacing: Theme.spacingTight

            TextField {
                id: searchField
                objectName: "transcriptSearch"
                Layout.fillWidth: true
                implicitHeight: 36
                topPadding: 0
                bottomPadding: 0
                leftPadding: 34
                rightPadding: clearButton.visible ? 34 : 14
                verticalAlignment: TextInput.AlignVCenter
                placeholderText: "Text suchen..."
                background: Rectangle {
                    radius: height / 2
                    color: "white"
                    border.width: searchField.activeFocus ? 2 : 1
                    border.color: searchField.activeFocus ? searchField.Material.accentColor : Theme.grey300
                }
                onTextChanged: panel.textState.query = text
                onAccepted: panel.textState.nextMatch()

                AppIcon {
                    name: "search"
                    size: 18
                    color: Theme.neutral600
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                }
                IconButton {
                    id: clearButton
                    objectName: "transcriptSearchClear"
                    visible: searchField.text.length > 0
                    iconName: "close"
                    iconSize: 16
                    implicitWidth: 30
                    implicitHeight: 30
                    padding: 0
                    anchors.right: parent.right
                    anchors.rightMargin: 3
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: searchField.clear()
                }
            }
            Label {
                objectName: "transcriptMatchCounter"
                visible: panel.matchCount > 0
                text: (panel.textState.currentMatch + 1) + " / " + panel.matchCount
                font.pixelSize: Theme.textSizeSmall
                color: Theme.grey700
                Layout.leftMargin: 4
            }
            IconButton {
                objectName: "transcriptPreviousMatch"
                visible: panel.matchCount > 0
                iconName: "keyboard_arrow_up"
                toolTipText: "Vorheriges"
                iconSize: 20
                onClicked: panel.textState.previousMatch()
            }
            IconButton {
                objectName: "transcriptNextMatch"
                visible: panel.matchCount > 0
                iconName: "keyboard_arrow_down"
                toolTipText: "Nächstes"
                iconSize: 20
                onClicked: panel.textState.nextMatch()
            }
        }

        // One text item a row, each starting on a line of its own; a paragraph's last row that
        // has grown long gives its earlier lines a row of their own, so that new words lay out
        // only the last few lines again. Rows wrap afresh when the width changes.
        Column {
            id: rows
            objectName: "transcriptText"
            visible: panel.hasText
            Layout.fillWidth: true
            onWidthChanged: panel.textState.segments.joinRows()

            Repeater {
                model: panel.textState.segments
                delegate: TextEdit {
                    id: row
                    required property int index
                    required property string richText
                    required property bool paragraphEnd
                    readonly property int cutLines: 24
                    readonly property int openLines: 8

                    function cutEarlierLines() {
                        if (!paragraphEnd || width <= 0 || lineCount < cutLines)
                            return;
                        const lineHeight = contentHeight / lineCount;
                        const start = positionAt(0, lineHeight * (lineCount - openLines) + lineHeight / 2);
                        panel.textState.segments.cutAt(index, start);
                    }

                    width: rows.width
                    readOnly: true
                    selectByMouse: true
                    activeFocusOnTab: false
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.RichText
                    font.pixelSize: Theme.textSizeBodyLarge
                    selectionColor: Theme.blue100
                    selectedTextColor: Theme.selectedText
                    text: richText
                    // Once text and width have settled; a new text or width may leave the
                    // count of lines as it was.
                    onLineCountChanged: Qt.callLater(row.cutEarlierLines) // qmllint disable type
                    onRichTextChanged: Qt.callLater(row.cutEarlierLines) // qmllint disable type
                    onWidthChanged: Qt.callLater(row.cutEarlierLines) // qmllint disable type
                }
            }
        }
        IconButton {
            objectName: "transcriptCopy"
            visible: panel.hasText
            iconName: "content_copy"
            toolTipText: "Copy to clipboard"
            iconColor: Material.primary
            iconSize: 20
            Layout.alignment: Qt.AlignRight
            onClicked: panel.sidebarState.copyTranscript()
        }

        BusyIndicator {
            objectName: "transcriptLoading"
            visible: !panel.hasText && panel.sidebarState.isLoading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
        }
        Label {
            objectName: "transcriptListening"
            visible: !panel.hasText && !panel.sidebarState.isLoading && panel.sidebarState.awaitingSpeech
            text: qsTr("ui.listening")
            font.italic: true
            color: Theme.grey700
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 24
        }
    }
}
