import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Patients
import Tirva.Ui

// "/settings/abrechnung": the billing linkages of the user, searched and filtered; a card opens
// the editor of its linkage.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("BillingLinkagesScreen")

    objectName: "page:/settings/abrechnung"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: qsTr("settings.billingLinkages.title")
        maxContentWidth: 900
    }

    Loader {
        anchors.fill: parent
        active: page.screenState !== null
        focus: true
        sourceComponent: Item {
            id: content

            function edit(index) {
                const editor = page.screenState.openEditor(index);
                if (editor)
                    editorDialog.openFor(editor);
            }

            LoadingView {
                anchors.fill: parent
                visible: page.screenState.loading
            }
            LoadErrorView {
                anchors.fill: parent
                visible: page.screenState.loadError !== ""
                message: page.screenState.loadError
                onRetry: page.screenState.loadLinkages()
            }

            ConstrainedToWidth {
                anchors.fill: parent
                maxWidth: 900
                visible: !page.screenState.loading && page.screenState.loadError === ""

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: Theme.spacingWide

                    SettingsCard {
                        RowLayout {
                            anchors.fill: parent
                            spacing: Theme.spacingWide
                            AppIcon {
                                name: "info"
                                color: Theme.primary
                                Layout.alignment: Qt.AlignTop
                            }
                            ColumnLayout {
                                spacing: Theme.spacingTight
                                Layout.fillWidth: true
                                Label {
                                    text: qsTr("billingLinkages.howItWorksTitle")
                                    font.weight: Font.Medium
                                }
                                Label {
                                    text: qsTr("billingLinkages.howItWorksBody")
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Label {
                                    text: qsTr("billingLinkages.cacheHint")
                                    font.pixelSize: Theme.textSizeSmall
                                    color: Material.hintTextColor
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                            }
                        }
                    }

                    TextField {
                        id: search
                        objectName: "billingSearch"
                        placeholderText: qsTr("billingLinkages.searchHint")
                        leftPadding: 40
                        rightPadding: clearButton.visible ? 44 : 12
                        onTextEdited: page.screenState.query = text
                        Component.onCompleted: Qt.callLater(() => search.forceActiveFocus()) // qmllint disable type
                        Keys.onDownPressed: entries.forceActiveFocus()
                        Layout.fillWidth: true
                        AppIcon {
                            name: "search"
                            size: 20
                            color: Material.hintTextColor
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        IconButton {
                            id: clearButton
                            objectName: "billingSearchClear"
                            visible: page.screenState.query !== ""
                            iconName: "close"
                            iconSize: 18
                            toolTipText: qsTr("common.close")
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: {
                                search.clear();
                                page.screenState.query = "";
                                search.forceActiveFocus();
                            }
                        }
                    }

                    RowLayout {
                        spacing: Theme.spacing
                        Repeater {
                            model: [qsTr("billingLinkages.filterAll"), qsTr("billingLinkages.filterCustom"), qsTr("billingLinkages.filterDisabled")]
                            delegate: Button {
                                required property string modelData
                                required property int index
                                objectName: "billingFilter" + index
                                text: modelData
                                checkable: true
                                checked: page.screenState.filter === index
                                flat: !checked
                                onClicked: page.screenState.filter = index
                            }
                        }
                    }

                    Label {
                        objectName: "billingNoResults"
                        visible: page.screenState.visibleEntries.length === 0
                        text: qsTr("billingLinkages.noResults")
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                    }

                    ListView {
                        id: entries
                        objectName: "billingEntries"
                        visible: count > 0
                        clip: true
                        spacing: Theme.spacing
                        model: page.screenState.visibleEntries
                        keyNavigationEnabled: true
                        activeFocusOnTab: true
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        ScrollBar.vertical: ScrollBar {
                        }
                        Keys.onReturnPressed: editCurrent()
                        Keys.onEnterPressed: editCurrent()
                        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0)
                            currentIndex = 0

                        function editCurrent() {
                            if (currentItem)
                                content.edit(currentItem.modelData.index); // qmllint disable type
                        }

                        delegate: ItemDelegate {
                            id: card
                            required property var modelData
                            required property int index
                            objectName: "billingEntry" + index
                            width: ListView.view.width
                            focusPolicy: Qt.NoFocus
                            padding: 14
                            onClicked: {
                                entries.currentIndex = index;
                                content.edit(modelData.index);
                            }
                            background: Rectangle {
                                radius: 12
                                color: card.hovered ? Theme.blueTint120 : "white"
                                border.width: card.ListView.isCurrentItem && entries.activeFocus ? 2 : 1
                                border.color: card.ListView.isCurrentItem && entries.activeFocus ? Theme.primary : Theme.slate150
                            }
                            contentItem: ColumnLayout {
                                spacing: 6
                                RowLayout {
                                    spacing: Theme.spacing
                                    Label {
                                        objectName: "billingEntryLabel" + card.index
                                        text: card.modelData.label
                                        font.bold: true
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                    Label {
                                        visible: card.modelData.source !== "global"
                                        text: card.modelData.source === "user" ? qsTr("billingLinkages.sourceUser") : qsTr("billingLinkages.sourceDisabled")
                                        color: "white"
                                        font.pixelSize: Theme.textSizeSmall
                                        leftPadding: 8
                                        rightPadding: 8
                                        topPadding: 2
                                        bottomPadding: 2
                                        background: Rectangle {
                                            radius: 8
                                            color: card.modelData.source === "user" ? Theme.primary : Theme.error
                                        }
                                    }
                                    IconButton {
                                        objectName: "billingEntryEdit" + card.index
                                        iconName: "edit"
                                        toolTipText: qsTr("billingLinkages.editAction")
                                        enabled: !page.screenState.busy
                                        focusPolicy: Qt.NoFocus
                                        onClicked: content.edit(card.modelData.index)
                                    }
                                }
                                Label {
                                    visible: card.modelData.source === "disabled"
                                    text: qsTr("billingLinkages.disabledNotice")
                                    color: Theme.error
                                    wrapMode: Text.Wrap
                                    Layout.fillWidth: true
                                }
                                Repeater {
                                    model: card.modelData.source === "disabled" ? [] : card.modelData.rules
                                    delegate: BillingRuleCard {
                                        required property var modelData
                                        rule: modelData
                                    }
                                }
                            }
                        }
                    }
                }
            }

            BillingLinkageEditorDialog {
                id: editorDialog
                parent: Overlay.overlay
                onClosed: Qt.callLater(() => entries.forceActiveFocus()) // qmllint disable type
            }
        }
    }
}
