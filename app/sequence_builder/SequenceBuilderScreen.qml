import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui
import Tirva.SequenceEditor

// "/automatisierung/sequence-builder": the recorded automation sequence, one row per action.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("SequenceBuilderScreen")
    readonly property var model: screenState.actions
    readonly property int rowHeight: 64

    objectName: "page:/automatisierung/sequence-builder"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    StackView.onActivated: {
        (page.model.count === 0 ? firstAddButton : addButton).forceActiveFocus();
        page.screenState.pageActivated();
    }
    header: GradientAppBar {
        title: "Sequence Builder"
        maxContentWidth: 800
        showBackButton: false
        Button {
            objectName: "backToAutomation"
            flat: true
            text: "Back to Automatisierung"
            onClicked: page.screenState.backToAutomation()
        }
    }

    Connections {
        target: page.screenState
        function onActionEditorOpened(editor) {
            actionEditor.openFor(editor);
        }
    }
    ActionEditorDialog {
        id: actionEditor
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.screenState.loading
        running: visible
    }

    // A stored sequence that did not load stays as it is: the page says so and where to mend it.
    ColumnLayout {
        id: loadErrorBox
        objectName: "loadError"
        visible: page.screenState.loadError.length > 0
        width: Math.min(parent.width - 32, 800)
        height: visible ? implicitHeight : 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: visible ? 12 : 0
        spacing: Theme.spacingTight
        ErrorLine {
            text: page.screenState.loadError
        }
        Label {
            text: "The stored sequence was left unchanged, and nothing changed here is saved. " + "The setup page can replace it (Restore from Cloud, or your practice " + "system's preset); then load it again."
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Button {
                objectName: "retryLoad"
                text: "Load Again"
                onClicked: page.screenState.retryLoad()
            }
            Button {
                objectName: "openSetup"
                flat: true
                text: "Open Setup"
                onClicked: page.screenState.backToSetup()
            }
        }
    }

    ColumnLayout {
        visible: !page.screenState.loading && page.model.count === 0
        anchors.centerIn: parent
        spacing: Theme.spacingWide
        AppIcon {
            name: "list_alt"
            size: 48
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "No Actions in Sequence"
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Add your first action to get started"
            Layout.alignment: Qt.AlignHCenter
        }
        Button {
            id: firstAddButton
            objectName: "addFirstAction"
            text: "Add First Action"
            highlighted: true
            Layout.alignment: Qt.AlignHCenter
            onClicked: page.screenState.addAction()
        }
    }

    ColumnLayout {
        visible: !page.screenState.loading && page.model.count > 0
        width: Math.min(parent.width - 32, 800)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: loadErrorBox.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        spacing: Theme.spacing

        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacing
            IconTextButton {
                id: addButton
                objectName: "addAction"
                iconName: "add"
                text: "Add Action"
                onClicked: page.screenState.addAction()
            }
            IconTextButton {
                objectName: "saveSequence"
                iconName: "save"
                text: page.screenState.saving ? "Saving..." : "Save Sequence"
                enabled: !page.screenState.saving
                onClicked: page.screenState.save()
            }
            IconTextButton {
                objectName: "duplicateChain"
                iconName: "content_copy"
                text: page.screenState.duplicating ? "Duplicating..." : "Duplicate Chain"
                enabled: !page.screenState.duplicating
                onClicked: page.screenState.openDuplicateChainDialog()
            }
            IconTextButton {
                objectName: "clearAll"
                iconName: "delete_forever"
                text: "Clear All"
                onClicked: clearDialog.open()
            }
            IconTextButton {
                objectName: "configureGroups"
                iconName: "groups"
                text: "Configure Groups"
                onClicked: page.screenState.configureGroups()
            }
            IconTextButton {
                objectName: "adjustDelays"
                iconName: "timer"
                text: "Adjust Delays"
                onClicked: if (page.screenState.openDelayAdjustment())
                    delayDialog.open()
            }
        }

        ListView {
            id: list
            objectName: "actionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.model
            spacing: 0
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string title
                required property string subtitle
                required property bool separator
                required property bool skipIfEmpty
                width: ListView.view.width
                height: page.rowHeight

                contentItem: RowLayout {
                    spacing: Theme.spacing
                    Rectangle {
                        visible: !row.separator
                        width: 28
                        height: 28
                        radius: 14
                        color: Material.accentColor
                        Label {
                            anchors.centerIn: parent
                            text: row.index + 1
                            color: "white"
                        }
                    }
                    ColumnLayout {
                        visible: !row.separator
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Label {
                                text: row.title
                                elide: Text.ElideRight
                                font.bold: true
                                Layout.fillWidth: true
                            }
                            Label {
                                visible: row.skipIfEmpty
                                text: "Skip if empty"
                                font.pixelSize: Theme.textSizeCaption
                                color: Theme.warning
                            }
                        }
                        Label {
                            text: row.subtitle
                            elide: Text.ElideRight
                            font.pixelSize: Theme.textSizeSmall
                            color: Material.hintTextColor
                            Layout.fillWidth: true
                        }
                    }
                    Label {
                        visible: row.separator
                        text: "══════ CHAIN SEPARATOR ══════"
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    AppIcon {
                        name: "drag_indicator"
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.SizeVerCursor
                            onReleased: function (mouse) {
                                const y = mapToItem(list.contentItem, mouse.x, mouse.y).y;
                                const to = Math.max(0, Math.min(page.model.count, Math.round(y / page.rowHeight)));
                                page.screenState.reorderAction(row.index, to);
                            }
                        }
                    }
                    IconButton {
                        visible: !row.separator
                        iconName: "keyboard_arrow_up"
                        toolTipText: "Move Up"
                        enabled: row.index > 0
                        onClicked: page.screenState.moveActionUp(row.index)
                    }
                    IconButton {
                        visible: !row.separator
                        iconName: "keyboard_arrow_down"
                        toolTipText: "Move Down"
                        enabled: row.index < page.model.count - 1
                        onClicked: page.screenState.moveActionDown(row.index)
                    }
                    IconButton {
                        visible: !row.separator
                        iconName: "edit"
                        toolTipText: "Edit Action"
                        onClicked: page.screenState.editAction(row.index)
                    }
                    IconButton {
                        iconName: "content_copy"
                        toolTipText: "Duplicate Action"
                        onClicked: page.screenState.duplicateAction(row.index)
                    }
                    IconButton {
                        iconName: "delete"
                        toolTipText: "Delete Action"
                        onClicked: page.screenState.deleteAction(row.index)
                    }
                }
            }
        }
    }

    footer: Pane {
        padding: 6
        background: Rectangle {
            color: "white"
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.grey300
            }
        }
        RowLayout {
            anchors.fill: parent
            Button {
                objectName: "backToSetup"
                flat: true
                text: "Back to Setup"
                onClicked: page.screenState.backToSetup()
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "nextGroupConfiguration"
                highlighted: true
                text: "Next: Group Configuration"
                enabled: page.model.count > 0
                onClicked: page.screenState.nextToGroupConfiguration()
            }
        }
    }

    Dialog {
        id: clearDialog
        objectName: "clearAllDialog"
        title: "Clear All Actions"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 440
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: "Are you sure you want to remove all actions from the sequence? This action cannot be undone."
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                flat: true
                onClicked: clearDialog.close()
            }
            Button {
                objectName: "confirmClearAll"
                text: "Confirm"
                flat: true
                onClicked: {
                    clearDialog.close();
                    page.screenState.clearAll();
                }
            }
        }
    }

    Dialog {
        id: delayDialog
        objectName: "adjustDelaysDialog"
        title: "Adjust Delay Timings"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 460
        readonly property var factors: [["×1.2", 1.2], ["×1.5", 1.5], ["×2", 2.0], ["÷1.2", 0.8333333333333334], ["÷1.5", 0.6666666666666666], ["÷2", 0.5]]
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacing
            Label {
                text: "This will adjust all delays except delimiters (ending in 23ms)."
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                readonly property int n: page.screenState.adjustableDelayCount
                text: n + " delay" + (n > 1 ? "s" : "") + " will be adjusted"
            }
            Label {
                readonly property int n: page.screenState.delimiterDelayCount
                text: n + " delimiter" + (n > 1 ? "s" : "") + " will be skipped"
            }
            Label {
                text: "Select adjustment factor:"
            }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Repeater {
                    model: delayDialog.factors
                    Button {
                        required property var modelData
                        text: modelData[0]
                        onClicked: {
                            delayDialog.close();
                            page.screenState.adjustDelays(modelData[1]);
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                text: "Cancel"
                flat: true
                onClicked: delayDialog.close()
            }
        }
    }
}
