import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The hint near the end of a consultation: time to wrap up and send the documentation.
Rectangle {
    id: toast
    signal dismissed

    objectName: "wrapUpToast"
    implicitWidth: Math.min(360, row.implicitWidth + 24)
    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: Theme.greenTint60
    border.color: Theme.green300

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        anchors.leftMargin: 12
        spacing: 10
        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: "white"
            Layout.alignment: Qt.AlignTop
            AppIcon {
                anchors.centerIn: parent
                name: "check_circle"
                size: 18
                color: Theme.green800
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.maximumWidth: 360 - 32 - 24 - 44
            Label {
                text: qsTr("wrapUpToast.title")
                color: Theme.surfaceText
                font.pixelSize: Theme.textSizeBodyLarge
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: qsTr("wrapUpToast.subtitle")
                color: Theme.green800
                font.pixelSize: Theme.textSizeSmall
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        DismissIconButton {
            objectName: "dismissWrapUpToast"
            toolTipText: qsTr("wrapUpToast.dismiss")
            iconColor: Theme.green800
            Layout.alignment: Qt.AlignTop
            onClicked: toast.dismissed()
        }
    }
}
