import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// Picks one discovered field for one mapping, or none to clear it. The choice goes to the
// picker state; the page closes the dialog once the state has stored it.
Dialog {
    id: dialog
    property var picker: null
    signal copyRequested(string selector)

    objectName: "fieldPicker"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: parent ? parent.width * 0.8 : 800
    height: parent ? parent.height * 0.8 : 600
    padding: 20
    onOpened: search.forceActiveFocus()

    CdpSelectorInspectorDialog {
        id: inspector
        onCopyRequested: selector => dialog.copyRequested(selector)
    }

    header: RowLayout {
        spacing: Theme.spacing
        Item {
            implicitWidth: 12
        }
        AppIcon {
            name: "ads_click"
            color: Material.primary
        }
        Label {
            text: "Select Field for " + (dialog.picker ? dialog.picker.title : "")
            font.pixelSize: Theme.textSizeHeadline
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: 12
        }
        IconButton {
            objectName: "pickerClose"
            iconName: "close"
            toolTipText: "Close"
            onClicked: dialog.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        TextField {
            id: search
            objectName: "pickerSearch"
            placeholderText: "Search by label, placeholder, model, or selector..."
            leftPadding: 40
            rightPadding: 40
            onTextEdited: if (dialog.picker)
                dialog.picker.searchQuery = text
            Keys.onReturnPressed: if (dialog.picker)
                dialog.picker.confirm()
            Keys.onEnterPressed: if (dialog.picker)
                dialog.picker.confirm()
            Layout.fillWidth: true
            AppIcon {
                name: "search"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                color: Material.hintTextColor
            }
            IconButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: search.text.length > 0
                iconName: "clear"
                iconSize: 18
                toolTipText: "Clear search"
                onClicked: {
                    search.clear();
                    dialog.picker.searchQuery = "";
                }
            }
        }
        Rectangle {
            radius: 6
            color: Qt.alpha(Material.primary, 0.08)
            implicitHeight: 40
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                AppIcon {
                    name: "info"
                    size: 18
                    color: Material.primary
                }
                Label {
                    objectName: "pickerCount"
                    text: (dialog.picker ? dialog.picker.count : 0) + " fields available"
                    Layout.fillWidth: true
                }
                IconTextButton {
                    visible: !!dialog.picker && dialog.picker.hasSelection
                    flat: true
                    iconName: "clear"
                    text: "Clear Selection"
                    onClicked: dialog.picker.select("")
                }
            }
        }
        ListView {
            id: list
            objectName: "pickerList"
            clip: true
            spacing: Theme.spacing
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: dialog.picker ? dialog.picker.entries : []
            header: Item {
                width: list.width
                height: 56
                Rectangle {
                    objectName: "pickerNone"
                    width: parent.width
                    height: 48
                    radius: 8
                    readonly property bool chosen: !!dialog.picker && !dialog.picker.hasSelection
                    color: chosen ? Qt.alpha(Material.primary, 0.10) : "transparent"
                    border.width: chosen ? 2 : 1
                    border.color: chosen ? Material.primary : Theme.neutral300
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        AppIcon {
                            name: "block"
                            size: 18
                            color: Material.hintTextColor
                        }
                        Label {
                            text: "None (Clear mapping)"
                            Layout.fillWidth: true
                        }
                    }
                    TapHandler {
                        onTapped: dialog.picker.select("")
                    }
                }
            }
            delegate: CdpMappingEditorEntry {
                required property var modelData
                width: list.width
                fieldEntry: modelData
                onTapped: dialog.picker.select(modelData.selector)
                onCopyRequested: selector => dialog.copyRequested(selector)
                onInspectRequested: {
                    inspector.fieldEntry = modelData;
                    inspector.open();
                }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            objectName: "pickerCancel"
            text: "Cancel"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            onClicked: dialog.close()
        }
        Button {
            objectName: "pickerConfirm"
            text: dialog.picker && dialog.picker.hasSelection ? "Select Field" : "Clear Mapping"
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole // qmllint disable type
            onClicked: dialog.picker.confirm()
        }
    }
}
