import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// A centred card that says loading failed, with the reason and a retry button.
Item {
    id: view
    property string message
    signal retry

    Pane {
        anchors.centerIn: parent
        width: Math.min(view.width - 32, 480)
        padding: 24
        background: Rectangle {
            color: "white"
            radius: 12
            border.color: Theme.grey300
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacingWide
            AppIcon {
                name: "error"
                size: 48
                color: Theme.error
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: qsTr("error.loadingDataError")
                font.bold: true
                font.pixelSize: Theme.textSizeTitle
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "loadErrorMessage"
                text: view.message
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Button {
                objectName: "retryButton"
                highlighted: true
                // A fixed text, the same in every language.
                text: "Erneut versuchen"
                contentItem: RowLayout {
                    spacing: Theme.spacing
                    AppIcon {
                        name: "refresh"
                        size: 20
                        color: "white"
                    }
                    Label {
                        text: "Erneut versuchen"
                        color: "white"
                        font.bold: true
                    }
                }
                onClicked: view.retry()
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }
}
