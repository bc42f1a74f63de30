import QtQuick
import QtQuick.Layouts

// The product logo, 80 high.
Image {
    objectName: "productLogo"
    source: "qrc:/assets/images/zodezod_logo.png"
    fillMode: Image.PreserveAspectFit
    sourceSize.height: 160
    Layout.preferredHeight: 80
    Layout.preferredWidth: 80 * (implicitWidth > 0 ? implicitWidth / implicitHeight : 1)
    Layout.alignment: Qt.AlignHCenter
}
