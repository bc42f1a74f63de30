import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A question with "cancel" and a confirming button, red for a destructive answer, else in the
// accent colour. `confirmed` fires for the confirming button; every other way of closing
// (cancel, Escape, a click outside) fires `dismissed`.
Dialog {
    id: dialog
    property string message
    property string confirmText
    property bool destructive: true
    property bool answered: false
    signal confirmed
    signal dismissed

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 440, 440)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: answered = false
    onOpened: cancelButton.forceActiveFocus()
    onClosed: answered ? confirmed() : dismissed()

    Label {
        objectName: "confirmMessage"
        text: dialog.message
        wrapMode: Text.Wrap
        width: parent.width
    }

    footer: DialogButtonBox {
        Button {
            id: cancelButton
            objectName: "confirmCancel"
            flat: true
            text: qsTr("common.cancel")
            // Enter answers with the focused button, as Space does.
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            objectName: "confirmAccept"
            flat: true
            text: dialog.confirmText
            contentItem: Label {
                text: dialog.confirmText
                color: dialog.destructive ? Theme.error : dialog.Material.accentColor
                font.bold: true
                // The style's case for buttons, which the cancel button draws. Stated, not read
                // from a button's font: the compiled binding of a release build fails on that.
                font.capitalization: Font.AllUppercase
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: {
                dialog.answered = true;
                dialog.close();
            }
        }
    }
}
