import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The app bar of every screen: 56 px, a horizontal gradient from white to pale blue across the
// full width. With `maxContentWidth` set, the title and actions line up with a page body that
// is limited to the same width by ConstrainedToWidth.
ToolBar {
    id: bar
    property string title
    property real maxContentWidth: Number.POSITIVE_INFINITY
    property bool showBackButton: true
    // Buttons shown at the right end of the bar.
    default property alias actions: actionRow.data
    signal backRequested

    height: 56
    // Dark text and icons on the light gradient, whatever the theme's primary colour.
    Material.foreground: "#1B1B1F"
    padding: 0
    background: Rectangle {
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#FFFFFF" }
            GradientStop { position: 1; color: "#ECF1FC" }
        }
    }

    ConstrainedToWidth {
        anchors.fill: parent
        maxWidth: bar.maxContentWidth

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: bar.showBackButton ? 4 : 16
            anchors.rightMargin: 8
            spacing: 8

            IconButton {
                objectName: "appBarBack"
                visible: bar.showBackButton
                iconName: "arrow_back"
                toolTipText: qsTr("common.back")
                onClicked: bar.backRequested()
            }
            Label {
                objectName: "appBarTitle"
                text: bar.title
                font.pixelSize: 20
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Row {
                id: actionRow
                spacing: 4
            }
        }
    }
}
