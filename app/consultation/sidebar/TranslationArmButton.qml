import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// Arms live translation for the next recording. It cannot change while a session runs; then
// taps are ignored and the tooltip says why.
AbstractButton {
    id: button
    required property var translation
    property int size: 32
    property int iconSize: 18

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true
    Accessible.name: translation.armToolTip

    background: Rectangle {
        radius: 8
        color: button.translation.armed ? Theme.blue50 : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.surfaceText
        Behavior on color  {
            ColorAnimation {
                duration: 200
            }
        }
    }
    contentItem: AppIcon {
        name: "translate"
        size: button.iconSize
        color: button.translation.armed ? button.Material.primary : button.translation.armBusy ? Theme.neutral400 : Theme.neutral600
    }
    // Under the button: both its places lie right under the recording bar.
    ControlToolTip {
        objectName: button.objectName + ":toolTip"
        control: button
        below: true
        text: button.translation.armToolTip
    }
    onClicked: translation.toggleArmed()
}
