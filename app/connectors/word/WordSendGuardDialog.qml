import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Which of the letter's sections the send may overwrite. Sections edited by hand in the letter
// carry a badge and start unticked. Confirm (also Enter) needs at least one ticked section;
// cancel, Escape or a click beside the dialog sends nothing.
Dialog {
    id: dialog
    required property var dialogState

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)

    function confirm() {
        if (!dialog.dialogState.canConfirm)
            return;
        dialog.dialogState.confirm();
        dialog.close();
    }

    onOpened: {
        const first = sections.itemAt(0);
        if (first)
            first.box.forceActiveFocus();
    }
    // Every way of closing without confirming ends here; after a confirm it does nothing more.
    onClosed: dialogState.dismiss()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        Label {
            text: qsTr("wordCom.sendGuard.hint")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ScrollView {
            id: scroller
            objectName: "sendGuardList"
            clip: true
            contentWidth: availableWidth
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(320, rows.implicitHeight)
            ColumnLayout {
                id: rows
                width: scroller.availableWidth
                spacing: 0
                Repeater {
                    id: sections
                    model: dialog.dialogState.rows
                    RowLayout {
                        id: row
                        required property var modelData
                        property alias box: box
                        Layout.fillWidth: true
                        CheckBox {
                            id: box
                            objectName: "sendGuardSection:" + row.modelData.category
                            text: row.modelData.name
                            checked: dialog.dialogState.chosen.indexOf(row.modelData.category) >= 0
                            Layout.fillWidth: true
                            onToggled: dialog.dialogState.toggle(row.modelData.category)
                            Keys.onReturnPressed: dialog.confirm()
                            Keys.onEnterPressed: dialog.confirm()
                        }
                        Label {
                            objectName: "sendGuardModified:" + row.modelData.category
                            visible: row.modelData.modified
                            text: qsTr("wordCom.sendGuard.modifiedBadge")
                            color: Theme.warningText
                            font.pixelSize: Theme.textSizeSmall
                            font.bold: true
                            padding: 4
                            background: Rectangle {
                                color: Theme.yellow50
                                radius: 4
                            }
                        }
                    }
                }
            }
        }
        Label {
            text: qsTr("wordCom.sendGuard.keyboardHelp")
            color: dialog.Material.hintTextColor
            font.pixelSize: Theme.textSizeSmall
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "sendGuardCancel"
            text: qsTr("wordCom.sendGuard.cancel")
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "sendGuardConfirm"
            text: qsTr("wordCom.sendGuard.confirm")
            flat: true
            enabled: dialog.dialogState.canConfirm
            onClicked: dialog.confirm()
        }
    }
}
