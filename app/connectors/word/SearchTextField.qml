import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// The search field of the word-processor pickers, with its search icon.
TextField {
    id: field
    leftPadding: 36
    selectByMouse: true

    AppIcon {
        name: "search"
        size: 20
        color: field.Material.hintTextColor
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }
}
