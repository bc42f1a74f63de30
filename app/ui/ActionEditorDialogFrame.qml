import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The frame of the automation action editor: header with icon, title and close button, the
// sections (its children) in a scrolling body 16 px apart, and the footer with "Cancel" and
// the primary button. The editor that uses it supplies the sections, binds `valid` to its
// validation (so the primary button follows every change) and closes the frame with
// `accept()` once it has saved; the close button, "Cancel" and Escape reject it.
Dialog {
    id: frame
    // False for a new action.
    property bool editing: false
    property bool valid: false
    default property alias sections: sectionColumn.data
    // The primary button: the editor saves and then accepts.
    signal saveRequested

    readonly property string titleText: editing ? "Edit Action" : "Add Action"
    readonly property real screenWidth: Overlay.overlay ? Overlay.overlay.width : 750
    readonly property real screenHeight: Overlay.overlay ? Overlay.overlay.height : 600

    objectName: "actionEditorFrame"
    modal: true
    padding: 0
    anchors.centerIn: Overlay.overlay
    width: Math.min(screenWidth * 0.8, 600)
    height: Math.min(implicitHeight, screenHeight * 0.8)
    closePolicy: Popup.CloseOnEscape
    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 100
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: 100
        }
    }

    header: Rectangle {
        implicitHeight: 56
        color: Material.accent
        radius: 4
        // Square lower corners: only the top ones are rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: Theme.spacingWide
            AppIcon {
                objectName: "actionEditorIcon"
                name: frame.editing ? "edit" : "add"
                color: "white"
            }
            Label {
                objectName: "actionEditorTitle"
                text: frame.titleText
                color: "white"
                font.pixelSize: Theme.textSizeTitle
                font.weight: Font.Bold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "actionEditorClose"
                iconName: "close"
                iconColor: "white"
                toolTipText: "Cancel"
                onClicked: frame.reject()
            }
        }
    }

    contentItem: ScrollView {
        id: body
        objectName: "actionEditorBody"
        clip: true
        contentWidth: availableWidth
        // 16 px around the sections.
        Item {
            implicitWidth: body.availableWidth
            implicitHeight: sectionColumn.implicitHeight + 32
            ColumnLayout {
                id: sectionColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: Theme.spacingSection
            }
        }
    }

    footer: Rectangle {
        implicitHeight: buttons.implicitHeight + 16
        color: Theme.neutral100
        radius: 4
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: parent.radius
            color: parent.color
        }
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacingWide
            Button {
                objectName: "actionEditorCancel"
                flat: true
                text: "Cancel"
                onClicked: frame.reject()
            }
            Button {
                objectName: "actionEditorPrimary"
                highlighted: true
                enabled: frame.valid
                text: frame.editing ? "Save Changes" : "Add Action"
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: frame.saveRequested()
            }
        }
    }
}
