import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The choice among several practice-system windows: one entry per window, the patient read from
// it (when there is one) above its title. A click on an entry chooses it; cancel, Escape or a
// click beside the dialog closes it without a choice.
Dialog {
    id: dialog
    required property var dialogState

    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 32)
    height: Math.min(implicitHeight, (parent ? parent.height : 600) - 64)
    header: Label {
        text: qsTr("windowSelection.title")
        font.bold: true
        font.pixelSize: Theme.textSizeTitle
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 8
    }
    footer: DialogButtonBox {
        Button {
            objectName: "windowSelectionCancel"
            text: qsTr("common.cancel")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
        }
    }
    // Every way of closing without a choice ends here; after a choice it does nothing more.
    onClosed: dialogState.dismiss()

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing
        Label {
            objectName: "windowSelectionMessage"
            visible: dialog.dialogState.message.length > 0
            text: dialog.dialogState.message
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ScrollView {
            id: scroller
            objectName: "windowSelectionList"
            clip: true
            contentWidth: availableWidth
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                width: scroller.availableWidth
                spacing: 0
                Repeater {
                    model: dialog.dialogState.entries
                    ItemDelegate {
                        id: entry
                        required property var modelData
                        required property int index
                        objectName: "windowChoice:" + index
                        Layout.fillWidth: true
                        highlighted: hovered
                        contentItem: ColumnLayout {
                            spacing: 2
                            Label {
                                objectName: "windowChoicePrimary"
                                text: entry.modelData.primary
                                font.weight: entry.modelData.primaryIsPatient ? Font.DemiBold : Font.Normal
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Label {
                                objectName: "windowChoiceSecondary"
                                text: entry.modelData.secondary
                                color: Theme.grey700
                                font.pixelSize: Theme.textSizeSmall
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                        }
                        onClicked: {
                            dialog.dialogState.choose(index);
                            dialog.close();
                        }
                    }
                }
            }
        }
    }
}
