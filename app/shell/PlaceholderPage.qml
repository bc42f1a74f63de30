import QtQuick
import QtQuick.Controls
import Tirva.Ui

// Stands in for a screen whose implementation is still to come; names the screen.
Page {
    id: page
    property string routeName
    property string screenName
    property bool canGoBack: false
    signal backRequested

    objectName: "page:" + routeName
    background: null
    header: GradientAppBar {
        title: page.screenName
        showBackButton: page.canGoBack
        onBackRequested: page.backRequested()
    }

    Label {
        anchors.centerIn: parent
        text: page.screenName
        font.pixelSize: 18
        color: "#5F6368"
    }
}
