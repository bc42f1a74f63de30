import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// A code or description input of a code row: while the doctor types, the field's catalogue
// offers its entries in a list below (a code's start finds the code, words find descriptions and
// synonyms); Up and Down move the highlight, Enter or a tap takes one.
CodeInputField {
    id: field
    required property var card
    property int highlighted: 0
    property var options: []
    signal edited(string value)
    signal chosen(string code, string description)

    function choose(index) {
        const option = options[index];
        if (!option)
            return;
        popup.close();
        chosen(option.code, option.description);
    }

    onTextEdited: {
        edited(text);
        options = text.trim().length > 0 ? card.suggestions(text) : [];
        highlighted = 0;
        if (options.length > 0)
            popup.open();
        else
            popup.close();
    }
    onActiveFocusChanged: if (!activeFocus)
        popup.close()
    Keys.onDownPressed: highlighted = Math.min(highlighted + 1, options.length - 1)
    Keys.onUpPressed: highlighted = Math.max(highlighted - 1, 0)
    Keys.onEscapePressed: event => {
        if (popup.visible)
            popup.close();
        else
            event.accepted = false;
    }
    onAccepted: if (popup.visible)
        choose(highlighted)

    Popup {
        id: popup
        objectName: "codeSuggestions"
        y: field.height
        // Wide enough for a description beside its code, also below the narrow code input.
        width: 360
        readonly property real rowHeight: 34
        height: Math.min(240, field.options.length * rowHeight + topPadding + bottomPadding)
        padding: 4
        Material.elevation: 4
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: 6
            color: "white"
            border.width: 1
            border.color: Theme.slate200
        }

        ListView {
            id: list
            anchors.fill: parent
            clip: true
            model: field.options
            currentIndex: field.highlighted
            delegate: ItemDelegate {
                id: option
                required property var modelData
                required property int index
                objectName: "suggestion:" + modelData.code
                width: list.width
                height: popup.rowHeight
                highlighted: index === field.highlighted
                // The input keeps the focus, so a pick does not close the card's editor.
                focusPolicy: Qt.NoFocus
                onClicked: field.choose(index)
                contentItem: Row {
                    spacing: Theme.spacingWide
                    Label {
                        width: option.width - codeLabel.width - 12 - option.leftPadding - option.rightPadding
                        text: option.modelData.description
                        font.pixelSize: Theme.textSizeBody
                        elide: Text.ElideRight
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        id: codeLabel
                        text: option.modelData.code
                        font.pixelSize: Theme.textSizeSmall
                        font.weight: 600
                        color: field.Material.accentColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
