import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The choice among the open letters of the import: a search over patient and template, one row
// per letter with its template chip. The first row is the default that Enter takes; a click
// takes its row; Escape or a click beside the dialog closes it without a choice.
Dialog {
    id: dialog
    required property var dialogState

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)

    function choose(row) {
        dialog.dialogState.choose(row);
        if (!dialog.dialogState.open)
            dialog.close();
    }

    onOpened: search.forceActiveFocus()
    onClosed: dialogState.dismiss()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        Label {
            text: qsTr("wordCom.letterPicker.hint")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SearchTextField {
            id: search
            objectName: "letterPickerSearch"
            placeholderText: qsTr("wordCom.letterPicker.searchHint")
            Layout.fillWidth: true
            onTextEdited: dialog.dialogState.searchText = text
            onAccepted: dialog.choose(0)
        }
        Label {
            objectName: "letterPickerEmpty"
            visible: letters.count === 0
            text: qsTr("wordCom.letterPicker.empty")
            color: dialog.Material.hintTextColor
            Layout.fillWidth: true
        }
        ScrollView {
            id: scroller
            visible: letters.count > 0
            clip: true
            contentWidth: availableWidth
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(320, column.implicitHeight)
            ColumnLayout {
                id: column
                width: scroller.availableWidth
                spacing: 2
                Repeater {
                    id: letters
                    model: dialog.dialogState.rows
                    PickerRow {
                        required property var modelData
                        required property int index
                        objectName: "letterChoice:" + index
                        Layout.fillWidth: true
                        isDefault: index === 0
                        label: modelData.label
                        chipText: modelData.hasTemplate ? modelData.templateName : qsTr("wordCom.letterPicker.noTemplate")
                        chipTinted: modelData.hasTemplate
                        onClicked: dialog.choose(index)
                    }
                }
            }
        }
    }
}
