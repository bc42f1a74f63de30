import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

// The documentation area: the form's error, then the card area, centred and at most 860 wide,
// a white sheet that scrolls. It holds one card per category of the user in the user's order
// (a thin line between two cards), the billing notices under their billing card, or, while
// there is no card, what the doctor can expect.
Pane {
    id: area
    property var screenState: null
    readonly property var cards: screenState ? screenState.cards : null
    readonly property bool loading: !cards || cards.loading || screenState.ui.isLoading

    padding: 0
    background: null

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        RowLayout {
            objectName: "formError"
            visible: !!area.screenState && area.screenState.errorMessage.length > 0
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: Theme.spacing
            AppIcon {
                name: "warning"
                size: 20
                color: Theme.error
            }
            Label {
                objectName: "formErrorText"
                text: area.screenState ? area.screenState.errorMessage : ""
                color: Theme.error
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        BusyIndicator {
            objectName: "documentationLoading"
            visible: area.loading && !(area.cards && area.cards.loadError.length > 0)
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 48
        }
        Label {
            objectName: "categoriesError"
            visible: !!area.cards && area.cards.loadError.length > 0
            text: "Error loading categories: " + (area.cards ? area.cards.loadError : "")
            color: Theme.error
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 48
        }

        ScrollView {
            id: scroll
            objectName: "documentationCards"
            visible: !area.loading
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            // The area takes the height it is given; the sheet inside follows that height, so the
            // area's own size must not follow the sheet.
            implicitHeight: 0
            clip: true

            Item {
                width: scroll.availableWidth
                implicitHeight: sheet.height + 40

                Rectangle {
                    id: sheet
                    width: Math.min(860, parent.width - 32)
                    x: (parent.width - width) / 2
                    y: 20
                    height: Math.max(column.implicitHeight + 24, scroll.availableHeight - 40)
                    radius: 16
                    color: "white"
                    border.color: Theme.slate140

                    Column {
                        id: column
                        x: 12
                        y: 12
                        width: sheet.width - 24
                        spacing: 0

                        Repeater {
                            model: area.cards
                            delegate: Column {
                                id: row
                                required property int index
                                required property string kind
                                required property string key
                                required property var card
                                required property var messages
                                width: column.width
                                spacing: 0

                                Item {
                                    visible: row.index > 0 && row.kind === "card"
                                    width: parent.width
                                    height: 13
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: parent.width - 28
                                        height: 1
                                        color: Theme.slate90
                                    }
                                }
                                Loader {
                                    width: parent.width
                                    sourceComponent: row.kind === "card" ? cardComponent : noticesComponent
                                }
                                Component {
                                    id: cardComponent
                                    DocumentationCard {
                                        card: row.card
                                        reducedAnimations: area.cards.reducedAnimations
                                    }
                                }
                                Component {
                                    id: noticesComponent
                                    BillingNoticesList {
                                        objectName: "billingNotices:" + row.key
                                        messages: row.messages
                                    }
                                }
                            }
                        }

                        EmptyStateMessage {
                            visible: !!area.cards && area.cards.showsEmptyState
                            width: column.width
                            height: Math.max(implicitHeight, scroll.availableHeight - 64)
                            recording: !!area.cards && area.cards.listening
                            messageKey: area.cards ? area.cards.emptyMessageKey : ""
                        }
                    }
                }
            }
        }
    }
}
