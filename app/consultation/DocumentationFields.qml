import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Documentation
import Tirva.Ui

// The documentation: the form's error, then one editable field per category of the user,
// filled live during the recording. A field the doctor edits is the doctor's.
Pane {
    id: area
    property var screenState: null
    readonly property bool loading: !!screenState && screenState.ui.isLoading

    padding: 12
    background: null

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            objectName: "formError"
            visible: !!area.screenState && area.screenState.errorMessage.length > 0
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "warning"; size: 20; color: "#B3261E" }
            Label {
                objectName: "formErrorText"
                text: area.screenState ? area.screenState.errorMessage : ""
                color: "#B3261E"
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        BusyIndicator {
            objectName: "documentationLoading"
            visible: area.loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
        }

        ListView {
            id: list
            objectName: "documentationFields"
            visible: !area.loading
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 12
            model: area.screenState ? area.screenState.fields : null
            ScrollBar.vertical: ScrollBar {}
            delegate: ColumnLayout {
                required property int index
                required property string fieldKey
                required property string fieldName
                required property string fieldText
                width: ListView.view.width - 12
                spacing: 4
                Label {
                    text: parent.fieldName
                    font.weight: Font.Medium
                    color: "#3C4043"
                }
                TemplateArea {
                    objectName: "field:" + parent.fieldKey
                    Layout.fillWidth: true
                    Layout.preferredHeight: 96
                    text: parent.fieldText
                    onEdited: text => area.screenState.fields.edit(parent.index, text)
                }
            }
        }
    }
}
