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
    property real maxContentWidth: Infinity
    // The automatic back button: shown whenever the window's navigator can go back. Only the
    // home screen turns it off. A press first tells the page (backRequested); when the page
    // does not navigate itself, the bar goes back.
    property bool showBackButton: true
    // False for a page that leaves on its own after some work of its own: a press then only
    // tells the page.
    property bool backPops: true
    property string backToolTipText: qsTr("common.back")
    // Buttons shown at the right end of the bar.
    default property alias actions: actionRow.data
    signal backRequested

    // The window is the app's AppWindow, whose `navigator` the lint cannot see through the
    // attached property's type.
    readonly property var navigator: ApplicationWindow.window ? ApplicationWindow.window.navigator : null // qmllint disable type
    readonly property bool backShown: showBackButton && !!navigator && navigator.depth > 1

    height: 56

    function goBack() {
        const depth = bar.navigator.depth;
        const route = bar.navigator.currentRoute;
        bar.backRequested();
        if (bar.backPops && bar.navigator.depth === depth && bar.navigator.currentRoute === route)
            bar.navigator.pop();
    }
    // Dark text and icons on the light gradient, whatever the theme's primary colour.
    Material.foreground: Theme.surfaceText
    padding: 0
    background: Rectangle {
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: Theme.white
            }
            GradientStop {
                position: 1
                color: Theme.blueTint170
            }
        }
    }

    // At the bar's left end on every page, whatever width its content has.
    IconButton {
        id: back
        objectName: "appBarBack"
        visible: bar.backShown
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        iconName: "arrow_back"
        toolTipText: bar.backToolTipText
        onClicked: bar.goBack()
    }

    ConstrainedToWidth {
        id: constrained
        anchors.fill: parent
        maxWidth: bar.maxContentWidth

        RowLayout {
            anchors.fill: parent
            // In line with the page's content, and clear of the back button.
            anchors.leftMargin: bar.backShown ? Math.max(16, back.x + back.width + 8 - (bar.width - constrained.contentWidth) / 2) : 16
            anchors.rightMargin: 8
            spacing: Theme.spacing

            Label {
                objectName: "appBarTitle"
                text: bar.title
                font.pixelSize: Theme.textSizeHeadline
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Row {
                id: actionRow
                spacing: Theme.spacingTight
            }
        }
    }
}
