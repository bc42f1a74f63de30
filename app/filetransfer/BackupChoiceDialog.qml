import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The cloud backups of one configuration type from all the user's devices, newest first; this
// device's are marked. A tap closes the dialog with the chosen one (the page restores it).
Dialog {
    id: dialog
    property var choice: null
    readonly property var entries: dialog.choice ? dialog.choice.entries : []
    modal: true
    title: "Restore from Cloud"
    anchors.centerIn: Overlay.overlay
    width: 420 + leftPadding + rightPadding
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onRejected: if (dialog.choice)
        dialog.choice.abandon()

    ColumnLayout {
        width: 420
        spacing: 0
        Item {
            visible: !!dialog.choice && dialog.choice.busy
            Layout.fillWidth: true
            Layout.preferredHeight: 100
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
            }
        }
        Label {
            objectName: "backupLoadFailed"
            visible: !!dialog.choice && dialog.choice.errorText !== ""
            text: dialog.choice ? dialog.choice.errorText : ""
            color: Theme.red600
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "backupsEmpty"
            visible: !!dialog.choice && dialog.choice.loaded && dialog.entries.length === 0
            text: "No cloud backups found for this configuration type."
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ListView {
            objectName: "backupList"
            visible: dialog.entries.length > 0
            model: dialog.entries
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 400)
            ScrollBar.vertical: ScrollBar {
            }
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "backupEntry:" + index
                width: ListView.view.width
                // The page closes the dialog once the choice is taken.
                onClicked: dialog.choice.choose(modelData.id)
                contentItem: RowLayout {
                    spacing: Theme.spacingSection
                    AppIcon {
                        name: row.modelData.thisDevice ? "computer" : "devices_other"
                        color: row.modelData.thisDevice ? Material.primary : Material.foreground
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            objectName: "backupTitle"
                            text: row.modelData.title
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "backupSubtitle"
                            text: row.modelData.subtitle
                            color: Theme.grey700
                            font.pixelSize: Theme.textSizeSmall
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                    Rectangle {
                        objectName: "thisDeviceChip"
                        visible: row.modelData.thisDevice
                        radius: height / 2
                        color: Theme.primaryContainer
                        implicitWidth: chipText.implicitWidth + 16
                        implicitHeight: chipText.implicitHeight + 6
                        Label {
                            id: chipText
                            anchors.centerIn: parent
                            text: "This device"
                            font.pixelSize: Theme.textSizeCaption
                            color: Material.primary
                        }
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
    }
}
