import QtQuick
import QtQuick.Controls
import Tirva.Core
import Tirva.Notices
import Tirva.Ui

// "/home": the greeting, the signed-in user's patients newest first, and adding one.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("PatientListScreen")
    readonly property var patients: screenState.patients
    readonly property bool failed: !screenState.loading && screenState.loadError.length > 0
    readonly property bool listShown: !failed && patients.count > 0

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
    }

    objectName: "page:/home"
    background: null
    header: GradientAppBar {
        // The greeting's waving hand is the set's icon "waving_hand" (code point E766) inside
        // the title's rich text, where ligatures do not apply.
        title: escaped(qsTr("greeting.hello") + (page.screenState.greetingName.length > 0 ? " " + page.screenState.greetingName : "")) + " <font face=\"" + IconFont.family + "\">\ue766</font>"
        maxContentWidth: 800
        showBackButton: false
        // The first action: what the run puts in the home screen's app bar (the practitioner
        // switcher of the REST practice system), taking no space while it shows nothing.
        Loader {
            id: barPart
            objectName: "homeAppBarPart"
            visible: item !== null && item.shown // qmllint disable type
            Component.onCompleted: {
                const url = page.services.pagePart("homeAppBar");
                if (url.length > 0)
                    setSource(url, {
                            "services": page.services
                        });
            }
        }
        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTipText: qsTr("patients.refreshTooltip")
            onClicked: page.screenState.reloadPatients()
        }
        IconButton {
            objectName: "logoutButton"
            iconName: "logout"
            toolTipText: qsTr("patients.logoutTooltip")
            onClicked: logoutDialog.open()
        }
        IconButton {
            objectName: "settingsButton"
            iconName: "settings"
            toolTipText: qsTr("patients.settingsTooltip")
            onClicked: page.screenState.openSettings()
        }
    }

    ConstrainedToWidth {
        anchors.fill: parent
        maxWidth: 800

        ProgressBar {
            objectName: "reloadBar"
            visible: page.screenState.loading && page.patients.count > 0
            indeterminate: true
            width: parent.width
            height: 4
            z: 1
        }
        LoadingView {
            objectName: "loadingView"
            anchors.fill: parent
            visible: page.screenState.loading && page.patients.count === 0
            message: qsTr("patients.loadingPatients")
        }
        LoadErrorView {
            objectName: "loadErrorView"
            anchors.fill: parent
            visible: page.failed
            message: I18n.withParams(qsTr("patients.errorLoadingWithReason"), {
                    "error": page.screenState.loadError
                })
            onRetry: page.screenState.reloadPatients()
        }
        ListView {
            id: list
            objectName: "patientList"
            anchors.fill: parent
            anchors.margins: 8
            visible: page.listShown
            clip: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            model: page.patients
            ScrollBar.vertical: ScrollBar {
            }
            delegate: PatientRow {
                onOpenRequested: page.screenState.openPatient(index)
                onDeleteRequested: page.screenState.deletePatient(index)
                onNameRequested: page.screenState.nameWanted(index)
            }
        }
        Label {
            objectName: "emptyPrompt"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: !page.screenState.loading && !page.failed && page.patients.count === 0
            text: qsTr("patients.emptyAddPrompt")
            color: Theme.grey700
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    RoundButton {
        objectName: "addPatientButton"
        visible: page.listShown || (!page.screenState.loading && !page.failed)
        width: 56
        height: 56
        highlighted: true
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (page.Window.window ? page.Window.window.height : page.height) * 0.33
        contentItem: AppIcon {
            name: "add"
            color: "white"
        }
        Accessible.name: qsTr("patients.addDialog.title")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("patients.addDialog.title")
        onClicked: addDialog.open()
    }

    MessageBar {
        id: messageBar
    }

    AddPatientDialog {
        id: addDialog
        screenState: page.screenState
    }

    ConfirmDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        title: qsTr("logout.confirmTitle")
        message: qsTr("logout.confirmMessage")
        confirmText: qsTr("logout.confirmButton")
        onConfirmed: page.screenState.logout()
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: qsTr("patients.deleteConfirmTitle")
        confirmText: qsTr("common.delete")
        onConfirmed: page.screenState.confirmDelete()
        onDismissed: page.screenState.cancelDelete()
    }

    HomeNoticeDialogs {
        id: noticeDialogs
        notices: page.screenState.notices
        onMessageRequested: (kind, text) => messageBar.show(kind, text)
    }

    // The notices open only while none of the screen's dialogs is open.
    Binding {
        target: page.screenState.notices
        property: "coveredByDialog"
        value: addDialog.visible || logoutDialog.visible || deleteDialog.visible || noticeDialogs.anyOpen
    }

    Connections {
        target: page.screenState
        function onMessageRequested(kind, text) {
            messageBar.show(kind, text);
        }
        function onDeleteConfirmationRequested(name) {
            deleteDialog.message = I18n.withParams(qsTr("patients.deleteConfirmMessage"), {
                    "name": name
                });
            deleteDialog.open();
        }
    }

    StackView.onActivated: {
        list.forceActiveFocus();
        page.screenState.pageActivated();
    }
}
