import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// "/settings/textbausteine": which ready-made texts act as text blocks, the user's own blocks
// and the editor of one block.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("TextBlocksScreen")

    objectName: "page:/settings/textbausteine"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: qsTr("textbausteine.title")
        maxContentWidth: 920
        showBackButton: page.services.navigator.depth > 1
        onBackRequested: page.services.navigator.pop()
    }

    // The body needs its state: a shell without the documentation services shows the bar alone.
    Loader {
        anchors.fill: parent
        active: page.screenState !== null
        sourceComponent: Item {
            id: content
            readonly property bool editorOpen: page.screenState.creating || page.screenState.hasSelection

            function startNew() {
                page.screenState.startNew();
                editor.item.nameField.forceActiveFocus();
            }

            BusyIndicator {
                objectName: "textBlocksLoading"
                anchors.centerIn: parent
                visible: page.screenState.loading
                running: visible
            }

            ScreenColumn {
                id: body
                objectName: "screenBody"
                anchors.fill: parent
                maxWidth: 920
                visible: !page.screenState.loading

                TextBlockSwitchesCard {
                    screen: page.screenState
                    onViewTemplatesRequested: page.services.navigator.push("/profile")
                }

                GridLayout {
                    id: panels
                    readonly property bool wide: width >= 760
                    columns: wide ? 2 : 1
                    columnSpacing: 16
                    rowSpacing: 16
                    Layout.fillWidth: true
                    Layout.topMargin: 2

                    TextBlockList {
                        screen: page.screenState
                        onCreateRequested: content.startNew()
                        Layout.preferredWidth: panels.wide ? 320 : -1
                        Layout.fillWidth: !panels.wide
                        Layout.alignment: Qt.AlignTop
                    }
                    HowItWorksCard {
                        visible: !content.editorOpen
                        screen: page.screenState
                        onCreateRequested: content.startNew()
                        Layout.alignment: Qt.AlignTop
                    }
                    // Made when it opens: a layout does not place items that turn visible together
                    // with their hidden card (the switch and delete button of a stored block).
                    Loader {
                        id: editor
                        active: content.editorOpen
                        visible: active
                        sourceComponent: TextBlockEditor {
                            screen: page.screenState
                            onDeleteRequested: deleteDialog.open()
                        }
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                    }
                }
            }

            MessageBar {
                source: page.screenState.messageBar
            }

            Dialog {
                id: deleteDialog
                objectName: "deleteBlockDialog"
                modal: true
                parent: Overlay.overlay
                anchors.centerIn: parent
                width: Math.min(460, parent ? parent.width - 32 : 460)
                title: qsTr("textbausteine.editor.delete")
                Label {
                    objectName: "deleteBlockQuestion"
                    text: I18n.withParams(qsTr("textbausteine.deleteConfirm"), {
                            "name": page.screenState.name.trim()
                        })
                    wrapMode: Text.Wrap
                    width: deleteDialog.availableWidth
                }
                footer: DialogButtonBox {
                    Button {
                        objectName: "deleteBlockCancel"
                        flat: true
                        text: qsTr("common.cancel")
                        DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
                    }
                    Button {
                        objectName: "deleteBlockConfirm"
                        text: qsTr("textbausteine.editor.delete")
                        highlighted: true
                        Material.accent: Theme.error
                        DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
                    }
                }
                onAccepted: page.screenState.deleteSnippet()
            }
        }
    }
}
