import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "/api-integrations/configuration": which practice-system API receives the documentation,
// and the card of the chosen one.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("ApiIntegrationScreen")

    objectName: "page:/api-integrations/configuration"
    background: null
    header: page.screenState.loading ? null : appBar
    Keys.onEscapePressed: page.services.navigator.pop()

    GradientAppBar {
        id: appBar
        title: qsTr("api.config.title")
        maxContentWidth: 800
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.screenState.loading
        running: visible
    }

    ScreenColumn {
        anchors.fill: parent
        visible: !page.screenState.loading

        Label {
            text: qsTr("api.config.overviewTitle")
            font.pixelSize: 17
            font.weight: Font.Medium
        }
        Label {
            text: qsTr("api.config.overviewDescription")
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        TabBar {
            id: providers
            objectName: "providerSelector"
            Layout.fillWidth: true
            currentIndex: page.screenState.selectedProvider
            onCurrentIndexChanged: page.screenState.selectedProvider = currentIndex
            TabButton {
                text: qsTr("fhir.config.title")
            }
            TabButton {
                text: qsTr("api.config.duriaTitle")
            }
        }
        ColumnLayout {
            visible: page.screenState.selectedProvider === 0
            Layout.fillWidth: true
            RowLayout {
                AppIcon {
                    name: "local_hospital"
                    color: Theme.primary
                }
                Label {
                    text: qsTr("fhir.config.title")
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                AppIcon {
                    visible: page.screenState.t2medActive
                    name: "check"
                    size: 16
                    color: Theme.success
                }
                Label {
                    objectName: "t2medActiveBadge"
                    visible: page.screenState.t2medActive
                    text: qsTr("api.config.active")
                    color: Theme.success
                }
            }
            Label {
                text: qsTr("api.config.t2medDescription")
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            IconTextButton {
                objectName: "activateT2med"
                iconName: "power_settings_new"
                text: qsTr("api.config.activateT2med")
                busy: page.screenState.activating
                enabled: !page.screenState.activating
                onClicked: page.screenState.activateT2med()
            }
            // Each card's section is made when the card is first chosen and kept from then on:
            // the page's first frame builds only the card it opens on.
            Loader {
                property bool made: false
                active: made || page.screenState.selectedProvider === 0
                onLoaded: made = true
                Layout.fillWidth: true
                sourceComponent: FhirConfigSection {
                    section: page.screenState.fhir
                    active: !page.screenState.loading && page.screenState.selectedProvider === 0
                }
            }
        }
        ColumnLayout {
            visible: page.screenState.selectedProvider === 1
            Layout.fillWidth: true
            RowLayout {
                AppIcon {
                    name: "cloud_upload"
                    color: Theme.primary
                }
                Label {
                    text: qsTr("api.config.duriaTitle")
                    font.weight: Font.Medium
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "duriaActiveBadge"
                    visible: page.screenState.duriaActive
                    text: qsTr("api.config.active")
                    color: Theme.success
                }
            }
            Label {
                text: qsTr("api.config.duriaDescription")
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Loader {
                property bool made: false
                active: made || page.screenState.selectedProvider === 1
                onLoaded: made = true
                Layout.fillWidth: true
                sourceComponent: DuriaConfigSection {
                    section: page.screenState.duria
                    active: !page.screenState.loading && page.screenState.selectedProvider === 1
                }
            }
        }
    }
}
