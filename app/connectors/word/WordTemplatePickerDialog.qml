import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The quick template for a letter recognised without one: the general templates first, a
// search by name. The first row is the default (Enter takes it) only when a general template
// exists or something is searched; a click takes its row; Escape or a click beside the dialog
// closes it without a choice.
Dialog {
    id: dialog
    required property var dialogState

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, (parent ? parent.width : 360) - 32)

    function closeIfChosen() {
        if (!dialog.dialogState.open)
            dialog.close();
    }

    onOpened: search.forceActiveFocus()
    onClosed: dialogState.dismiss()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        Label {
            text: dialog.dialogState.hasGeneralTemplate ? qsTr("wordCom.templatePickerHint") : qsTr("wordCom.templatePickerHintNoFallback")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        SearchTextField {
            id: search
            objectName: "templatePickerSearch"
            placeholderText: qsTr("schnellvorlagen.searchHint")
            Layout.fillWidth: true
            onTextEdited: dialog.dialogState.searchText = text
            onAccepted: {
                dialog.dialogState.chooseDefault();
                dialog.closeIfChosen();
            }
        }
        Label {
            objectName: "templatePickerEmpty"
            visible: templates.count === 0
            text: qsTr("schnellvorlagen.searchNoMatches")
            color: dialog.Material.hintTextColor
            Layout.fillWidth: true
        }
        ScrollView {
            id: scroller
            visible: templates.count > 0
            clip: true
            contentWidth: availableWidth
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(300, column.implicitHeight)
            ColumnLayout {
                id: column
                width: scroller.availableWidth
                spacing: 2
                Repeater {
                    id: templates
                    model: dialog.dialogState.rows
                    PickerRow {
                        required property var modelData
                        required property int index
                        objectName: "templateChoice:" + index
                        Layout.fillWidth: true
                        isDefault: index === 0 && dialog.dialogState.firstRowIsDefault
                        label: modelData
                        onClicked: {
                            dialog.dialogState.choose(index);
                            dialog.closeIfChosen();
                        }
                    }
                }
            }
        }
    }
}
