import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// A one-field question of the setup page. `answered` gives the trimmed text, or null when
// cancelled; an empty text keeps the dialog open.
Dialog {
    id: dialog
    property string label
    property string hint
    property string help
    property string acceptText
    property int maximumLength: 32767
    property bool accepting: false
    signal answered(var text)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 480, 480)
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: {
        field.text = "";
        accepting = false;
    }
    onOpened: field.forceActiveFocus()
    onClosed: answered(accepting ? field.text.trim() : null)

    function submit() {
        if (field.text.trim() === "")
            return;
        accepting = true;
        close();
    }

    ColumnLayout {
        width: parent.width
        Label {
            text: dialog.label
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextField {
            id: field
            objectName: dialog.objectName + ":field"
            placeholderText: dialog.hint
            maximumLength: dialog.maximumLength
            Layout.fillWidth: true
            onAccepted: dialog.submit()
        }
        Label {
            text: dialog.help
            color: Theme.grey700
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: dialog.objectName + ":cancel"
            text: "Cancel"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: dialog.objectName + ":accept"
            text: dialog.acceptText
            enabled: field.text.trim() !== ""
            onClicked: dialog.submit()
        }
    }
}
