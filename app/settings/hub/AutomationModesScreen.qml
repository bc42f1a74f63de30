import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/automatisierung": the hint to the ready-made templates while no mode is stored, the
// device-wide automation switches, then one tab per automation mode with its description and
// the configuration pages it leads to. A tap on a tab stores its mode; a swipe only shows it.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("AutomationModesScreen")
    readonly property bool loading: !page.screenState || page.screenState.loading

    objectName: "page:/automatisierung"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        visible: !page.loading
        title: qsTr("settings.automationTitle")
        maxContentWidth: 1160
    }

    BusyIndicator {
        objectName: "automationLoading"
        anchors.centerIn: parent
        running: page.loading
        visible: running
    }

    ScreenColumn {
        objectName: "screenBody"
        anchors.fill: parent
        visible: !page.loading
        maxWidth: 1160

        Pane {
            objectName: "firstRunHint"
            visible: !page.loading && !page.screenState.hasSavedMode
            padding: 16
            Layout.fillWidth: true
            background: Rectangle {
                radius: 12
                color: Theme.primaryContainer
                border.width: 1
                border.color: Theme.blueTint350
            }
            ColumnLayout {
                width: parent.width
                spacing: 6
                Label {
                    text: qsTr("pvsTemplate.firstRunTitle")
                    font.pixelSize: Theme.textSizeSubtitle
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    text: qsTr("pvsTemplate.firstRunBody")
                    color: Theme.grey800
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                IconTextButton {
                    objectName: "firstRunTemplateButton"
                    iconName: "settings_suggest"
                    text: qsTr("pvsTemplate.pickerTitle")
                    highlighted: true
                    onClicked: page.screenState.applyPvsTemplate()
                }
            }
        }

        AutomationGeneralSettingsCard {
            objectName: "automationGeneralSettings"
            visible: !page.loading
            general: page.screenState.general
            onTemplatePickerRequested: page.screenState.applyPvsTemplate()
        }

        // The tab bar follows the state also after a tap has set it by hand: a swipe or a
        // reload after a template moves it.
        Connections {
            target: page.screenState
            function onChanged() {
                tabs.currentIndex = page.screenState.currentIndex;
            }
        }

        TabBar {
            id: tabs
            objectName: "automationTabs"
            Layout.fillWidth: true
            implicitHeight: 56
            currentIndex: page.screenState ? page.screenState.currentIndex : 0
            Repeater {
                model: page.screenState ? page.screenState.options : []
                TabButton {
                    required property var modelData
                    required property int index
                    objectName: "automationTab:" + modelData.mode
                    height: 56
                    focusPolicy: Qt.StrongFocus
                    contentItem: RowLayout {
                        spacing: Theme.spacing
                        AppIcon {
                            name: modelData.icon
                            size: 20
                            color: tabs.currentIndex === index ? Theme.primary : Theme.grey700
                        }
                        // Five titles side by side: a narrow window shortens them rather than
                        // letting one run into the next.
                        Label {
                            text: qsTr(modelData.titleKey)
                            color: tabs.currentIndex === index ? Theme.primary : Theme.grey800
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                    // A tap stores the mode, also on the shown tab.
                    onClicked: page.screenState.selectTab(index)
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
            }
        }

        StackLayout {
            id: tabPages
            objectName: "automationTabContent"
            Layout.fillWidth: true
            Layout.preferredHeight: 500
            currentIndex: tabs.currentIndex
            // A horizontal swipe shows the neighbouring tab without storing its mode.
            DragHandler {
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        return;
                    const step = translation.x < -80 ? 1 : translation.x > 80 ? -1 : 0;
                    const next = tabPages.currentIndex + step;
                    if (step !== 0 && next >= 0 && next < tabPages.count)
                        page.screenState.showTab(next);
                }
            }
            Repeater {
                model: page.screenState ? page.screenState.options : []
                ColumnLayout {
                    id: tabContent
                    required property var modelData
                    spacing: 14
                    Pane {
                        objectName: "automationDescription:" + tabContent.modelData.mode
                        padding: 14
                        Layout.fillWidth: true
                        background: Rectangle {
                            radius: 12
                            color: Theme.grey100
                        }
                        RowLayout {
                            width: parent.width
                            spacing: Theme.spacingWide
                            AppIcon {
                                name: "info"
                                color: Theme.primary
                                Layout.alignment: Qt.AlignTop
                            }
                            Label {
                                text: qsTr(tabContent.modelData.descriptionKey)
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                    GridLayout {
                        columns: tabContent.modelData.columns
                        columnSpacing: 14
                        rowSpacing: 14
                        Layout.fillWidth: true
                        Repeater {
                            model: tabContent.modelData.cards
                            AutomationRouteCard {
                                required property var modelData
                                objectName: "automationCard:" + modelData.route
                                iconName: modelData.icon
                                title: qsTr(modelData.titleKey)
                                description: qsTr(modelData.descriptionKey)
                                onClicked: page.services.navigator.push(modelData.route)
                            }
                        }
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }
        }
    }
}
