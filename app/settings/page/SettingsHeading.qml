import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The heading above a group of settings: small, bold, grey, letter-spaced.
Label {
    font.pixelSize: Theme.textSizeSmall
    font.bold: true
    font.letterSpacing: 1.2
    font.capitalization: Font.AllUppercase
    color: Theme.grey700
    Layout.topMargin: 10
    Layout.leftMargin: 4
    Accessible.role: Accessible.Heading
}
