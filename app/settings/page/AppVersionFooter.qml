import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The version line at the foot of the settings, centred and muted; taps are counted by the
// page (five unlock the developer options of a development build).
AbstractButton {
    id: footer
    property string versionText

    objectName: "versionFooter"
    focusPolicy: Qt.NoFocus
    padding: 12
    Layout.alignment: Qt.AlignHCenter
    Accessible.name: versionText

    contentItem: Label {
        objectName: "versionText"
        text: footer.versionText
        color: Theme.grey600
        font.pixelSize: Theme.textSizeSmall
        horizontalAlignment: Text.AlignHCenter
    }
}
