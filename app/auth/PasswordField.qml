import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A password field with the eye button at its end, on the text line, that shows or hides its
// characters. The button stays out of the Tab order: Tab goes on to the next field.
TextField {
    id: field
    property bool obscured: true
    signal toggled

    echoMode: obscured ? TextInput.Password : TextInput.Normal
    rightPadding: toggle.width
    Layout.fillWidth: true

    IconButton {
        id: toggle
        objectName: "passwordVisibility"
        anchors.right: parent.right
        y: field.topPadding + (field.contentHeight - height) / 2
        width: 40
        height: 40
        padding: 8
        topInset: 0
        bottomInset: 0
        focusPolicy: Qt.NoFocus
        iconName: field.obscured ? "visibility" : "visibility_off"
        onClicked: field.toggled()
    }
}
