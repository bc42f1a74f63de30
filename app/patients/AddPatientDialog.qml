import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// Adds a patient by the identifier the practice uses ("Name, Vorname TT.MM.JJJJ", a number).
// Enter submits, Escape or a click outside closes; while the addition runs it stays open.
Dialog {
    id: dialog
    required property var screenState

    objectName: "addPatientDialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 480, 480)
    closePolicy: screenState.isAdding ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onAboutToShow: {
        screenState.beginAdd();
        idField.text = "";
    }
    onOpened: idField.forceActiveFocus()

    header: Label {
        text: qsTr("patients.addDialog.title")
        font.bold: true
        font.pixelSize: Theme.textSizeHeadline
        horizontalAlignment: Text.AlignHCenter
        topPadding: 24
        bottomPadding: 8
    }

    ColumnLayout {
        width: parent.width
        spacing: 6
        Label {
            text: qsTr("patients.addDialog.idLabel")
            color: Theme.grey700
            font.pixelSize: Theme.textSizeSmall
        }
        TextField {
            id: idField
            objectName: "patientIdField"
            placeholderText: qsTr("patients.addDialog.idHint")
            enabled: !dialog.screenState.isAdding
            onTextEdited: dialog.screenState.addText = text
            onAccepted: dialog.screenState.submitAdd()
            Accessible.name: qsTr("patients.addDialog.idLabel")
            Layout.fillWidth: true
        }
        FieldError {
            objectName: "patientIdError"
            key: dialog.screenState.addError
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "addCancel"
            flat: true
            text: qsTr("common.cancel")
            enabled: !dialog.screenState.isAdding
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.close()
        }
        Button {
            id: addButton
            objectName: "addSubmit"
            highlighted: true
            enabled: !dialog.screenState.isAdding
            text: dialog.screenState.isAdding ? qsTr("patients.addDialog.adding") : qsTr("patients.addDialog.add")
            contentItem: RowLayout {
                spacing: Theme.spacing
                BusyIndicator {
                    visible: dialog.screenState.isAdding
                    running: visible
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                }
                AppIcon {
                    visible: !dialog.screenState.isAdding
                    name: "add"
                    size: 20
                    color: "white"
                }
                Label {
                    text: addButton.text
                    color: addButton.enabled ? "white" : Theme.grey700
                    font.bold: true
                    // The style's case for buttons, which the dialog's other button draws. Stated,
                    // not read from a button's font: the compiled binding of a release build
                    // fails on that.
                    font.capitalization: Font.AllUppercase
                }
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: dialog.screenState.submitAdd()
        }
    }

    Connections {
        target: dialog.screenState
        function onAddFinished() {
            dialog.close();
        }
    }
}
