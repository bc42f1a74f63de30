import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The bottom bar: the delete button at the left, the send control in the middle, and an empty
// box that balances the row; above them, when the transfer mode cannot send this patient, why
// and what to do.
Pane {
    id: bar
    property var screenState: null
    readonly property var send: screenState ? screenState.send : null
    signal deleteRequested

    padding: 8
    background: Rectangle {
        color: "white"
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.grey300
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        SidebarNotice {
            objectName: "patientNumberNotice"
            visible: !!bar.send && bar.send.patientNumberMissing
            iconName: "warning"
            text: qsTr("send.noPatientNumber") + "\n" + qsTr("export.patientNumberHint")
            tint: Theme.warning
            Layout.fillWidth: true
            Layout.leftMargin: 0
            Layout.rightMargin: 0
        }
        RowLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true

            IconTextButton {
                objectName: "deletePatientButton"
                flat: true
                iconName: "delete"
                text: qsTr("common.delete")
                Material.foreground: Theme.error
                onClicked: bar.deleteRequested()
            }
            Item {
                Layout.fillWidth: true
            }
            SendControl {
                screenState: bar.screenState
            }
            Item {
                Layout.fillWidth: true
            }
            Item {
                implicitWidth: 72
            }
        }
    }
}
