import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A screen's error message: centred, bold, in the error colour; absent when empty.
Label {
    visible: text.length > 0
    color: Theme.error
    font.bold: true
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    Layout.fillWidth: true
}
