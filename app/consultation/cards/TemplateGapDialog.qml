import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// Asks for the value of one template gap: its label, a one-line input and a short help. Enter
// answers the trimmed input (an empty one counts as no answer); any other close answers none.
Dialog {
    id: dialog
    property string label
    property string answer
    signal answered(string value)

    objectName: "templateGapDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 360, 360)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function ask(label, prefill) {
        dialog.label = label;
        input.text = prefill;
        answer = "";
        open();
    }

    onOpened: input.forceActiveFocus()
    onClosed: answered(answer)

    ColumnLayout {
        width: parent.width
        spacing: Theme.spacing
        Label {
            visible: dialog.label.length > 0
            text: dialog.label
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextField {
            id: input
            objectName: "templateGapInput"
            selectByMouse: true
            Layout.fillWidth: true
            onAccepted: {
                dialog.answer = text.trim();
                dialog.close();
            }
        }
        Label {
            text: qsTr("templateGap.inputHelp")
            color: Theme.grey700
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
