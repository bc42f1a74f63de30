import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/cdp/configuration": the web record's tab, its discovered fields and the field of each
// documentation key and of the patient name. Escape leaves without saving.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("CdpConfigurationScreen")
    property bool focusedOnce: false

    objectName: "page:/cdp/configuration"
    background: GradientPageBackground {
    }
    header: appBar
    Keys.onEscapePressed: page.services.navigator.pop()

    function focusFirstField() {
        if (page.StackView.status === StackView.Active && !page.screenState.loading && !page.focusedOnce) {
            page.focusedOnce = true;
            urlField.forceActiveFocus();
        }
    }
    StackView.onActivated: focusFirstField()
    Connections {
        target: page.screenState
        function onChanged() {
            page.focusFirstField();
        }
        function onPickerFinished() {
            picker.close();
        }
    }

    function openPicker(state) {
        if (!state)
            return;
        picker.picker = state;
        picker.open();
    }

    GradientAppBar {
        id: appBar
        title: "CDP Configuration"
        maxContentWidth: 800
        IconButton {
            objectName: "openTest"
            iconName: "science"
            toolTipText: "Test Configuration"
            onClicked: page.screenState.openTestScreen()
        }
    }
    CdpFieldPickerDialog {
        id: picker
        onCopyRequested: selector => page.screenState.copySelector(selector)
        onClosed: page.forceActiveFocus()
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: page.screenState.loading
        running: visible
    }

    component SectionBox: Pane {
        id: box
        default property alias content: inner.data
        property string heading
        Material.elevation: 1
        Material.background: "white"
        padding: 16
        Layout.fillWidth: true
        ColumnLayout {
            id: inner
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 10
            Label {
                text: box.heading
                font.bold: true
                font.pixelSize: Theme.textSizeSubtitle
                visible: text.length > 0
            }
        }
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        maxWidth: 800
        followsFocus: true
        visible: !page.screenState.loading

        SectionBox {
            heading: "EMR Preset"
            TabBar {
                objectName: "presetChoice"
                visible: page.screenState.libreOsteoDetected
                currentIndex: page.screenState.selectedPreset === "libreOsteo" ? 1 : 0
                TabButton {
                    objectName: "preset:custom"
                    text: "Custom"
                    width: implicitWidth
                    onClicked: page.screenState.applyPresetSelection("custom")
                }
                TabButton {
                    objectName: "preset:libreOsteo"
                    text: "LibreOsteo"
                    width: implicitWidth
                    onClicked: page.screenState.applyPresetSelection("libreOsteo")
                }
            }
            RowLayout {
                spacing: Theme.spacingWide
                Label {
                    text: "Write Mode:"
                }
                ComboBox {
                    objectName: "writeMode"
                    model: ["Append", "Overwrite"]
                    currentIndex: page.screenState.writeMode === "overwrite" ? 1 : 0
                    onActivated: index => page.screenState.writeMode = index === 1 ? "overwrite" : "append"
                }
                Item {
                    Layout.fillWidth: true
                }
                ColumnLayout {
                    spacing: 0
                    Label {
                        text: "Fill All Tabs"
                    }
                    Label {
                        text: "Also fill fields on other tabs"
                        color: Material.hintTextColor
                        font.pixelSize: Theme.textSizeSmall
                    }
                }
                Switch {
                    objectName: "fillAllTabs"
                    checked: page.screenState.fillAllTabs
                    onToggled: page.screenState.fillAllTabs = checked
                }
            }
        }

        SectionBox {
            heading: "EMR URL"
            TextField {
                id: urlField
                objectName: "emrUrl"
                text: page.screenState.emrUrl
                placeholderText: "e.g. localhost:8085/#/patient"
                rightPadding: 40
                onTextEdited: page.screenState.emrUrl = text
                Keys.onReturnPressed: page.screenState.connectAndCheck()
                Keys.onEnterPressed: page.screenState.connectAndCheck()
                Layout.fillWidth: true
                BusyIndicator {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    visible: page.screenState.isConnecting
                    running: visible
                }
                AppIcon {
                    objectName: "connectedIcon"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    visible: page.screenState.isConnected && !page.screenState.isConnecting
                    name: "check_circle"
                    color: Theme.green600
                }
            }
            FieldError {
                objectName: "urlError"
                key: page.screenState.errorMessage
            }
            RowLayout {
                spacing: Theme.spacingWide
                IconTextButton {
                    objectName: "connect"
                    iconName: "link"
                    text: "Connect"
                    busy: page.screenState.isConnecting
                    enabled: !page.screenState.isConnecting
                    onClicked: page.screenState.connectAndCheck()
                }
                IconTextButton {
                    objectName: "scrape"
                    iconName: "travel_explore"
                    text: page.screenState.isScraping ? "Scraping..." : "Scrape Fields"
                    busy: page.screenState.isScraping
                    enabled: page.screenState.isConnected && !page.screenState.isScraping
                    onClicked: page.screenState.discoverFields()
                }
            }
        }

        Rectangle {
            radius: 6
            color: Qt.alpha(Material.primary, 0.08)
            implicitHeight: 44
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                Label {
                    objectName: "mappedSummary"
                    text: page.screenState.mappedSummary
                    font.bold: true
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "scrapedCount"
                    visible: page.screenState.scrapedCount > 0
                    text: page.screenState.scrapedCount + " fields available"
                }
            }
        }

        SectionBox {
            heading: "Field Mappings"
            SectionBox {
                heading: "Patient Name (Multiple Fields)"
                Material.elevation: 0
                Rectangle {
                    visible: page.screenState.namePreview.length > 0
                    radius: 4
                    color: Theme.neutral100
                    implicitHeight: previewLabel.implicitHeight + 12
                    Layout.fillWidth: true
                    Label {
                        id: previewLabel
                        objectName: "namePreview"
                        anchors.fill: parent
                        anchors.margins: 6
                        text: "Preview: " + page.screenState.namePreview
                        font.italic: page.screenState.namePreview === "No preview available"
                        elide: Text.ElideRight
                    }
                }
                RowLayout {
                    spacing: Theme.spacingWide
                    Label {
                        text: "Separator:"
                    }
                    ComboBox {
                        id: separatorChoice
                        objectName: "separator"
                        readonly property var values: [" ", ", ", " - ", " / "]
                        model: ["Space", "Comma + Space", "Dash", "Slash"]
                        currentIndex: Math.max(0, values.indexOf(page.screenState.patientNameSeparator))
                        onActivated: index => page.screenState.patientNameSeparator = values[index]
                    }
                }
                Repeater {
                    model: page.screenState.nameSlots
                    RowLayout {
                        required property var modelData
                        required property int index
                        readonly property bool last: index === page.screenState.nameSlots.length - 1
                        spacing: Theme.spacing
                        Layout.fillWidth: true
                        Label {
                            text: "Field " + (index + 1) + ":"
                            Layout.preferredWidth: 60
                        }
                        FieldChoiceBox {
                            objectName: "nameSlot:" + index
                            set: modelData.set
                            description: modelData.description
                            Layout.fillWidth: true
                            onChosen: page.openPicker(page.screenState.openSlotPicker(index))
                            onCleared: page.screenState.clearNameSlot(index)
                        }
                        IconButton {
                            objectName: last ? "addNameSlot" : "removeNameSlot:" + index
                            iconName: last ? "add_circle" : "remove_circle"
                            iconColor: last ? Material.primary : Material.color(Material.Red)
                            toolTipText: last ? "Add another field" : "Remove field"
                            onClicked: last ? page.screenState.addNameSlot() : page.screenState.removeNameSlot(index)
                        }
                    }
                }
            }
            Repeater {
                model: page.screenState.mappingRows
                RowLayout {
                    required property var modelData
                    spacing: Theme.spacingWide
                    Layout.fillWidth: true
                    Label {
                        text: modelData.name
                        elide: Text.ElideRight
                        Layout.preferredWidth: 220
                    }
                    FieldChoiceBox {
                        objectName: "mapping:" + modelData.key
                        set: modelData.set
                        description: modelData.description
                        Layout.fillWidth: true
                        onChosen: page.openPicker(page.screenState.openMappingPicker(modelData.key))
                        onCleared: page.screenState.clearMapping(modelData.key)
                    }
                }
            }
        }

        IconTextButton {
            objectName: "saveButton"
            iconName: "save"
            text: "Save Configuration"
            highlighted: true
            onClicked: page.screenState.saveConfiguration()
            Layout.alignment: Qt.AlignRight
        }
    }
}
