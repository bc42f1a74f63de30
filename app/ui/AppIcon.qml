import QtQuick
import QtQuick.Controls

// One icon of the bundled set, named by its ligature ("logout", "visibility", "content_copy").
Label {
    property string name
    property int size: 24

    text: name
    font.family: IconFont.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    // The name is a ligature, not a word for screen readers or tests to read.
    Accessible.ignored: true
}
