import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The message below a form field. `key` is a translation key or a fixed text; empty hides it.
Label {
    property string key
    visible: key.length > 0
    text: key.length > 0 ? qsTr(key) : ""
    color: Theme.error
    font.pixelSize: Theme.textSizeSmall
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
