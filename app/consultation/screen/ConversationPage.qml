import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Documentation
import Tirva.Ui

// "/conversation": one patient encounter, a column of four parts. The header with the patient;
// the recording bar; the body with the sidebar (the transcript and the live translation) beside
// the documentation cards, over which the hint floats; and the bottom bar with the delete button
// and the send control, whose dialogs open from here. Each part is its own file. The page's key
// listener only watches Escape (a running automation is asked to end) and lets every key go on.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("ConversationPage")
    readonly property var ui: screenState ? screenState.ui : null

    objectName: "page:/conversation"
    background: null
    focus: true

    header: ConsultationHeader {
        services: page.services
        screenState: page.screenState
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !!page.screenState

        RecordingBar {
            id: recordingBar
            objectName: "recordingBar"
            services: page.services
            screenState: page.screenState
            Layout.fillWidth: true
            onDemoRequested: {
                if (page.screenState.formHasContent)
                    overwriteDialog.open();
                else
                    page.screenState.loadDemoConsultation();
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.grey300
        }

        RowLayout {
            objectName: "consultationBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ConsultationSidebar {
                screenState: page.screenState
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
            }
            SidebarResizeHandle {
                visible: !!page.ui && !page.ui.sidebarCollapsed
                ui: page.ui
                Layout.fillHeight: true
            }
            Item {
                objectName: "documentationArea"
                Layout.fillWidth: true
                Layout.fillHeight: true

                DocumentationCardList {
                    anchors.fill: parent
                    screenState: page.screenState
                }
                HintSlot {
                    anchors.top: parent.top
                    anchors.topMargin: 14
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    hints: page.screenState ? page.screenState.hints : null
                }
            }
        }

        ConsultationBottomBar {
            id: bottomBar
            screenState: page.screenState
            Layout.fillWidth: true
            onDeleteRequested: deleteDialog.open()
        }
    }
    SendDialogs {
        screenState: page.screenState
    }

    MessageBar {
        // The embedded quick-template panel has a message bar of its own.
        objectName: "pageMessageBar"
        // Above the bottom bar: a message never covers the send control.
        anchors.bottomMargin: bottomBar.height
        source: page.screenState ? page.screenState.messageBar : {
            "text": "",
            "kind": ""
        }
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "replaceTemplateDialog"
        title: qsTr("schnellvorlagen.loadTemplate")
        confirmText: qsTr("schnellvorlagen.replace")
        destructive: false
        onConfirmed: page.screenState.answerReplaceConfirmation(true)
        onDismissed: page.screenState.answerReplaceConfirmation(false)
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "deletePatientDialog"
        title: qsTr("conversation.deletePatientTitle")
        message: page.screenState ? page.screenState.deletePatientMessage : ""
        confirmText: qsTr("common.delete")
        onConfirmed: page.screenState.deletePatient()
    }
    ConfirmDialog {
        id: overwriteDialog
        objectName: "overwriteDialog"
        title: qsTr("form.overwriteConfirm.title")
        message: qsTr("form.overwriteConfirm.body")
        confirmText: qsTr("form.overwriteConfirm.overwrite")
        onConfirmed: page.screenState.loadDemoConsultation()
    }

    Connections {
        target: page.screenState
        function onReplaceConfirmationRequested(text) {
            replaceDialog.message = text;
            replaceDialog.open();
        }
    }

    Keys.onEscapePressed: event => {
        if (page.screenState)
            page.screenState.cancelRunningSequence();
        event.accepted = false;
    }
    // A back request of the platform leaves the consultation first, then closes the screen.
    Keys.onBackPressed: event => {
        if (page.screenState)
            page.screenState.requestBack();
        event.accepted = true;
    }

    StackView.onActivated: {
        recordingBar.focusRecordButton();
        if (page.screenState)
            page.screenState.pageActivated();
    }
    StackView.onDeactivated: if (page.screenState)
        page.screenState.pageDeactivated()
}
