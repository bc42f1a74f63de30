import QtQuick

// The dialogs of the send control: the confirmation of a send and the report e-mail.
Loader {
    id: dialogs
    property var screenState: null

    active: !!screenState
    sourceComponent: Item {
        SendDocumentationDialog {
            dialogState: dialogs.screenState.send.sendDialog
        }
        ReportEmailDialog {
            dialogState: dialogs.screenState.send.reportDialog
        }
    }
}
