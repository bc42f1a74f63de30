import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The modal device chooser of the second-factor screens: one row per factor; the selected one
// (if any) highlighted with a check mark.
Dialog {
    id: dialog
    property var factors: []
    property string selectedId
    property string description
    property bool showCancel: false
    signal chosen(int index)
    signal cancelled

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    title: qsTr("mfa.selectDevice")
    standardButtons: showCancel ? Dialog.Cancel : Dialog.NoButton
    onRejected: if (showCancel)
        dialog.cancelled()

    Component.onCompleted: {
        const cancel = standardButton(Dialog.Cancel);
        if (cancel)
            cancel.text = Qt.binding(() => qsTr("common.cancel"));
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacingTight
        Label {
            visible: dialog.description.length > 0
            text: dialog.description
            color: Theme.grey700
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Repeater {
            model: dialog.factors
            ItemDelegate {
                id: row
                required property var modelData
                required property int index
                readonly property bool selected: modelData.id === dialog.selectedId
                objectName: "factorChoice:" + index
                Layout.fillWidth: true
                text: modelData.name ? modelData.name : qsTr("mfa.unnamedFactor")
                highlighted: selected
                contentItem: RowLayout {
                    spacing: Theme.spacingSection
                    AppIcon {
                        name: "smartphone"
                        color: row.selected ? row.Material.accentColor : row.Material.foreground
                    }
                    Label {
                        objectName: "factorChoiceName"
                        text: row.text
                        font.bold: row.selected
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    AppIcon {
                        visible: row.selected
                        name: "check"
                        color: row.Material.accentColor
                    }
                }
                onClicked: {
                    dialog.close();
                    dialog.chosen(index);
                }
            }
        }
    }
}
