import QtQuick
import QtQuick.Controls
import Tirva.Ui

// Stands in for a screen whose implementation is still to come; names the screen. Like every
// screen but the home screen, it has the automatic back button.
Page {
    id: page
    property string routeName
    property string screenName

    objectName: "page:" + routeName
    background: null
    header: GradientAppBar {
        title: page.screenName
        showBackButton: page.routeName !== "/home"
    }

    Label {
        anchors.centerIn: parent
        text: page.screenName
        font.pixelSize: Theme.textSizeTitle
        color: Theme.grey700
    }
}
