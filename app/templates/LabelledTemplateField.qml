import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// A small bold label above a filled input that shows its hint while empty and a border only
// while focused. One line, or (multiLine) at least 2 and at most 6 lines, then it scrolls;
// "**" and "*" emphasis shows with faded markers.
ColumnLayout {
    id: labelled
    property string label
    property string hint
    property string text
    property bool multiLine: false
    readonly property Item input: multiLine ? area : line
    signal edited(string text)
    signal accepted

    spacing: Theme.spacingTight

    Label {
        text: labelled.label
        font.bold: true
        font.pixelSize: Theme.textSizeSmall
        color: Theme.grey800
    }
    TextField {
        id: line
        objectName: labelled.objectName + "Input"
        visible: !labelled.multiLine
        text: labelled.text
        placeholderText: labelled.hint
        selectByMouse: true
        leftPadding: 12
        rightPadding: 12
        background: Rectangle {
            radius: 8
            color: Theme.grey100
            border.width: line.activeFocus ? 2 : 0
            border.color: line.Material.accentColor
        }
        onTextEdited: labelled.edited(text)
        onAccepted: labelled.accepted()
        Layout.fillWidth: true
    }
    ScrollView {
        id: scroll
        visible: labelled.multiLine
        readonly property real lineHeight: area.font.pixelSize * 1.4
        readonly property real textPadding: area.topPadding + area.bottomPadding
        contentWidth: availableWidth
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(area.implicitHeight, 2 * lineHeight + textPadding), 6 * lineHeight + textPadding)
        background: Rectangle {
            radius: 8
            color: Theme.grey100
            border.width: area.activeFocus ? 2 : 0
            border.color: area.Material.accentColor
        }
        TextArea {
            id: area
            objectName: labelled.objectName + "Area"
            text: labelled.text
            placeholderText: labelled.hint
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            leftPadding: 12
            rightPadding: 12
            background: null
            onTextChanged: if (activeFocus)
                labelled.edited(text)
            // Tab leaves the field, as in the single-line fields.
            Keys.onTabPressed: event => {
                nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
                event.accepted = true;
            }
            Keys.onBacktabPressed: event => {
                nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
                event.accepted = true;
            }
            StyledTextController {
                target: area
            }
        }
    }
}
