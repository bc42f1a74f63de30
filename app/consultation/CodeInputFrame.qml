import QtQuick
import QtQuick.Controls.Material

// The outline of a dense code or description input.
Rectangle {
    property bool focused: false
    radius: 6
    color: "white"
    border.width: focused ? 2 : 1
    border.color: focused ? Material.accentColor : "#C4C7CC"
}
