import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One code list of the editor (a QuickTemplateCodeList): a tinted box with its title, a row per
// code and a button that adds an empty row. A list that holds free text keeps it as it is and
// offers no rows.
Rectangle {
    id: box
    required property var codeList

    implicitHeight: content.implicitHeight + 24
    radius: 10
    color: Theme.blueTint140

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6

        Label {
            text: box.codeList.title
            font.bold: true
            font.pixelSize: Theme.textSizeSmall
            color: Theme.grey800
        }
        Repeater {
            model: box.codeList.rows
            QuickTemplateEntryRow {
                required property int index
                required property var model
                objectName: "entryRow" + index
                code: model.code
                description: model.description
                onCodeEdited: text => model.code = text
                onDescriptionEdited: text => model.description = text
                onDeleteRequested: box.codeList.removeRow(index)
                Layout.fillWidth: true
            }
        }
        IconTextButton {
            objectName: "addEntry"
            visible: !box.codeList.holdsFreeText
            flat: true
            iconName: "add"
            text: qsTr("schnellvorlagen.addEntry")
            font.pixelSize: Theme.textSizeBody
            onClicked: box.codeList.addRow()
        }
    }
}
