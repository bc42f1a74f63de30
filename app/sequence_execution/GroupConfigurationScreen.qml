import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/automatisierung/group-configuration": one card per action group with how it is sent and
// when it is skipped; the choices are saved with the sequence.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("GroupConfigurationScreen")
    readonly property bool ready: !!page.screenState

    objectName: "page:/automatisierung/group-configuration"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: "Configure Group Multi-Send"
        maxContentWidth: 900
        IconTextButton {
            objectName: "backToAutomation"
            iconName: "arrow_back"
            text: "Back to Automatisierung"
            flat: true
            onClicked: page.screenState.backToAutomation()
        }
    }
    footer: ToolBar {
        Material.background: Theme.white
        Material.foreground: Theme.surfaceText
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            Button {
                objectName: "backToSequenceBuilder"
                text: "Back to Sequence Builder"
                flat: true
                onClicked: page.screenState.backToSequenceBuilder()
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "cancelGroupConfiguration"
                text: "Cancel"
                flat: true
                onClicked: page.screenState.cancel()
            }
            Button {
                objectName: "nextExecution"
                text: "Next: Execution"
                highlighted: true
                onClicked: page.screenState.next()
            }
        }
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 900

        Pane {
            Layout.fillWidth: true
            padding: 16
            background: Rectangle {
                radius: 12
                color: Theme.primaryContainer
            }
            ColumnLayout {
                width: parent.width
                Label {
                    text: "Configure Group Multi-Send Settings"
                    font.pixelSize: Theme.textSizeSubtitle
                    font.weight: Font.DemiBold
                }
                Label {
                    text: "Configure how each action group should handle multi-send execution. Groups are separated by chain delimiters (delays ending with \"23\"). These settings will be saved with your sequence."
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        Label {
            objectName: "noGroups"
            visible: page.ready && page.screenState.groups.length === 0
            text: "No action groups found"
            color: Theme.grey700
        }

        Repeater {
            model: page.ready ? page.screenState.groups : []
            delegate: Pane {
                id: card
                required property var modelData
                readonly property int group: modelData.index
                objectName: "groupCard:" + group
                Layout.fillWidth: true
                padding: 16
                Material.elevation: 1
                ColumnLayout {
                    width: parent.width
                    spacing: Theme.spacing
                    RowLayout {
                        Label {
                            text: "Group " + (card.group + 1)
                            color: Theme.primary
                            font.weight: Font.DemiBold
                        }
                        Label {
                            text: card.modelData.actionCount
                            color: Theme.grey700
                        }
                    }
                    Label {
                        text: card.modelData.summary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Label {
                            text: "Execution:"
                        }
                        ComboBox {
                            objectName: "executionType:" + card.group
                            textRole: "label"
                            valueRole: "value"
                            model: [{
                                    "label": "None",
                                    "value": "none"
                                }, {
                                    "label": "Split Long Text",
                                    "value": "split_long_text"
                                }, {
                                    "label": "Send Each JSON Key",
                                    "value": "send_each_json_key"
                                }]
                            Layout.preferredWidth: 240
                            Component.onCompleted: currentIndex = indexOfValue(card.modelData.executionType)
                            onActivated: page.screenState.setExecutionType(card.group, currentValue)
                        }
                    }
                    RowLayout {
                        visible: card.modelData.executionType === "split_long_text"
                        Label {
                            text: "Max Length:"
                        }
                        TextField {
                            objectName: "maxLength:" + card.group
                            text: card.modelData.maxLength
                            validator: RegularExpressionValidator {
                                regularExpression: /[0-9]*/
                            }
                            Layout.preferredWidth: 100
                            onTextEdited: page.screenState.setMaxLengthText(card.group, text)
                        }
                        Label {
                            text: "characters"
                        }
                    }
                    ColumnLayout {
                        visible: card.modelData.executionType === "send_each_json_key"
                        CheckBox {
                            objectName: "removePlusSigns:" + card.group
                            text: "Remove plus signs from keys (e.g., \"J32.0+G+L\" -> \"J32.0GL\")"
                            checked: card.modelData.removePlusSigns
                            onToggled: page.screenState.setFlag(card.group, "removePlusSigns", checked)
                        }
                        CheckBox {
                            objectName: "extractIcdCodesOnly:" + card.group
                            text: "Extract ICD code only (e.g., \"J32.0+G+L\" -> \"J32.0\")"
                            checked: card.modelData.extractIcdCodesOnly
                            onToggled: page.screenState.setFlag(card.group, "extractIcdCodesOnly", checked)
                        }
                        CheckBox {
                            objectName: "albisIcdFormat:" + card.group
                            text: "ALBIS ICD Output (e.g., \"Pharyngitis {J32.0GL} ;\")"
                            checked: card.modelData.albisIcdFormat
                            onToggled: page.screenState.setFlag(card.group, "albisIcdFormat", checked)
                        }
                    }
                    Label {
                        text: "Skip group if empty:"
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        TextField {
                            id: skipField
                            // Never focused: no selection, so a placeholder is appended.
                            property bool touched: false
                            onActiveFocusChanged: if (activeFocus)
                                touched = true
                            objectName: "skipExpression:" + card.group
                            text: card.modelData.skipExpression
                            placeholderText: "e.g., {therapy}, {findings[0]}"
                            Layout.fillWidth: true
                            onTextEdited: page.screenState.setSkipExpression(card.group, text)
                        }
                        IconButton {
                            objectName: "insertPlaceholder:" + card.group
                            iconName: "add"
                            toolTipText: "Insert placeholder"
                            onClicked: placeholderMenu.open()
                            Menu {
                                id: placeholderMenu
                                Instantiator {
                                    model: page.screenState.placeholderChoices
                                    onObjectAdded: (index, item) => placeholderMenu.insertItem(index, item)
                                    onObjectRemoved: (index, item) => placeholderMenu.removeItem(item)
                                    delegate: MenuItem {
                                        required property string modelData
                                        text: modelData
                                        font.family: "monospace"
                                        onTriggered: {
                                            const edited = page.screenState.insertPlaceholder(card.group, skipField.text, skipField.touched ? skipField.selectionStart : -1, skipField.touched ? skipField.cursorPosition : -1, modelData);
                                            skipField.text = edited.text;
                                            skipField.cursorPosition = edited.cursor;
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
