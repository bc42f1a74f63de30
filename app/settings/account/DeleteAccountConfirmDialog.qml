import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// The second step of deleting the account: the user types a phrase with their address. The
// final button works only while the typed text is the phrase exactly (same case, no trimming);
// the phrase can only be typed, never pasted. `confirmed` fires for that button alone.
Dialog {
    id: dialog
    property string email
    readonly property string phrase: I18n.withParams(qsTr("settings.deleteConfirmPhrase"), {
            "email": dialog.email
        })
    readonly property bool phraseTyped: phraseField.text === dialog.phrase
    signal confirmed

    objectName: "deleteAccountConfirm"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 480, 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: phraseField.clear()
    onOpened: phraseField.forceActiveFocus()

    function confirm() {
        if (!dialog.phraseTyped)
            return;
        dialog.close();
        dialog.confirmed();
    }

    header: Label {
        text: qsTr("settings.deleteAccountConfirmTitle")
        color: Theme.error
        font.bold: true
        font.pixelSize: Theme.textSizeHeadline
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 8
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: Theme.spacingWide
        Label {
            text: qsTr("settings.deleteAccountConfirmMessage")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("settings.deleteConfirmPrompt")
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            radius: 8
            color: Theme.neutral50
            border.color: Theme.grey300
            Layout.fillWidth: true
            implicitHeight: phraseText.implicitHeight + 20
            Label {
                id: phraseText
                objectName: "deletePhrase"
                anchors.fill: parent
                anchors.margins: 10
                text: dialog.phrase
                font.bold: true
                wrapMode: Text.WrapAnywhere
            }
        }
        TextField {
            id: phraseField
            objectName: "deletePhraseField"
            placeholderText: qsTr("settings.deleteConfirmHint")
            Layout.fillWidth: true
            // Typed only: every way of pasting does nothing.
            Keys.onPressed: event => {
                if (event.matches(StandardKey.Paste))
                    event.accepted = true;
            }
            Keys.onShortcutOverride: event => {
                if (event.matches(StandardKey.Paste))
                    event.accepted = true;
            }
            Keys.onReturnPressed: dialog.confirm()
            Keys.onEnterPressed: dialog.confirm()
            // The selection paste of the middle button.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.MiddleButton
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "deleteConfirmCancel"
            flat: true
            text: qsTr("common.cancel")
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            id: finalButton
            objectName: "deleteConfirmFinal"
            enabled: dialog.phraseTyped
            opacity: enabled ? 1 : 0.4
            text: qsTr("settings.finalDeleteConfirm")
            highlighted: true
            Material.accent: Theme.error
            Material.foreground: "white"
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.confirm()
        }
    }
}
