import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Documentation
import Tirva.Ui

// "/conversation": one patient encounter. The header with the patient, the recording bar, the
// live transcript beside the documentation fields, and the message bar. Each part is its own
// file so that the full layout's pieces can take their places one by one.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("ConversationPage")

    objectName: "page:/conversation"
    background: null
    focus: true

    header: ConsultationHeader {
        screenState: page.screenState
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !!page.screenState

        RecordingBar {
            id: recordingBar
            screenState: page.screenState
            Layout.fillWidth: true
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#DADCE0" }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ConsultationSidebar {
                screenState: page.screenState
                Layout.fillHeight: true
                Layout.preferredWidth: implicitWidth
                Layout.maximumWidth: page.width / 2
            }
            Rectangle { Layout.fillHeight: true; implicitWidth: 1; color: "#DADCE0" }
            DocumentationCardList {
                screenState: page.screenState
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#DADCE0" }
        SendControl {
            screenState: page.screenState
            Layout.alignment: Qt.AlignHCenter
            Layout.margins: 8
        }
    }
    SendDialogs { screenState: page.screenState }

    MessageBar {
        source: page.screenState ? page.screenState.messageBar : { text: "", kind: "" }
    }

    ConfirmDialog {
        id: replaceDialog
        objectName: "replaceTemplateDialog"
        title: qsTr("schnellvorlagen.loadTemplate")
        confirmText: qsTr("schnellvorlagen.replace")
        onConfirmed: page.screenState.answerReplaceConfirmation(true)
        onDismissed: page.screenState.answerReplaceConfirmation(false)
    }

    Connections {
        target: page.screenState
        function onReplaceConfirmationRequested(text) {
            replaceDialog.message = text
            replaceDialog.open()
        }
    }

    // A back request of the platform leaves the consultation first, then closes the screen.
    Keys.onBackPressed: event => {
        if (page.screenState) page.screenState.requestBack()
        event.accepted = true
    }

    StackView.onActivated: {
        recordingBar.focusRecordButton()
        if (page.screenState) page.screenState.pageActivated()
    }
    StackView.onDeactivated: if (page.screenState) page.screenState.pageDeactivated()
}
