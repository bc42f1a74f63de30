import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The tappable box of a mapping row or name slot: the chosen field, or "Click to select field".
Rectangle {
    id: box
    property bool set: false
    property var description
    signal chosen
    signal cleared

    implicitHeight: 44
    radius: 6
    color: "transparent"
    border.width: set ? 2 : 1
    border.color: set ? Material.primary : Theme.neutral400
    activeFocusOnTab: true
    Keys.onReturnPressed: box.chosen()
    Keys.onEnterPressed: box.chosen()
    Keys.onSpacePressed: box.chosen()
    Accessible.role: Accessible.Button

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: box.chosen()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 4
        spacing: Theme.spacingTight
        Label {
            visible: !box.set
            text: "Click to select field"
            color: Theme.neutral500
            Layout.fillWidth: true
        }
        FieldDescriptionView {
            visible: box.set
            description: box.description || ({
                    "chips": [],
                    "line": ""
                })
            Layout.fillWidth: true
        }
        AppIcon {
            name: "arrow_drop_down"
            color: Material.hintTextColor
        }
        IconButton {
            objectName: box.objectName + ":clear"
            visible: box.set
            iconName: "clear"
            iconSize: 18
            toolTipText: "Clear selection"
            onClicked: box.cleared()
        }
    }
    // A focus ring, so Tab shows where it is.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: 8
        color: "transparent"
        border.color: Material.accent
        border.width: 1
        visible: box.activeFocus
    }
}
