import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Tirva.Ui

// A folder chosen only through the picker: read-only field and "Browse".
ColumnLayout {
    id: root
    property string label
    property string hint
    property string value
    property alias browseButton: browse
    signal picked(string path)
    Layout.fillWidth: true

    Label {
        text: root.label
    }
    RowLayout {
        Layout.fillWidth: true
        TextField {
            readOnly: true
            activeFocusOnTab: false
            placeholderText: root.hint
            text: root.value
            Layout.fillWidth: true
        }
        IconTextButton {
            id: browse
            objectName: "browse:" + root.label
            iconName: "folder_open"
            text: "Browse"
            onClicked: picker.open()
        }
    }
    FolderDialog {
        id: picker
        title: "Select " + root.label
        onAccepted: {
            // "file:///C:/x" is "C:/x" on Windows, "file:///x" is "/x" elsewhere.
            const url = selectedFolder.toString();
            root.picked(decodeURIComponent(url.replace(/^file:\/\/\/([A-Za-z]:)/, "$1").replace(/^file:\/\//, "")));
        }
    }
}
