import QtQuick
import QtQuick.Controls
import Tirva.Ui

// "/profile": the user's name and specialty, the writing style and the findings templates.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("FindingsCategoriesScreen")

    objectName: "page:/profile"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: qsTr("profile.title")
        maxContentWidth: 1200
        showBackButton: page.services.navigator.depth > 1
        onBackRequested: page.services.navigator.pop()
    }

    StackView.onActivated: if (body.item)
        body.item.focusFirstField() // qmllint disable type

    // The body needs its state: a shell without the documentation services shows the bar alone.
    Loader {
        id: body
        anchors.fill: parent
        active: page.screenState !== null
        sourceComponent: Item {
            // The name field once it shows, when the page is the active one.
            readonly property bool loaded: !page.screenState.isLoading
            onLoadedChanged: focusFirstField()
            function focusFirstField() {
                if (loaded && page.StackView.status === StackView.Active)
                    userInfo.nameField.forceActiveFocus();
            }

            ScreenColumn {
                objectName: "screenBody"
                anchors.fill: parent
                maxWidth: 1200

                UserInfoCard {
                    id: userInfo
                    screen: page.screenState
                }
                WritingStyleCard {
                    screen: page.screenState
                }
                FindingsTemplatesCard {
                    section: page.screenState.findings
                }
            }

            MessageBar {
                source: page.screenState.messageBar
            }
        }
    }
}
