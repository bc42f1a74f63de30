import QtQuick
import Tirva.Ui

// The panel's questions: open while `question` (the state's {"id", "titleKey", "text",
// "confirmKey", "destructive"}) is set. The answer names the question it belongs to.
ConfirmDialog {
    id: dialog
    property var question: ({})
    property int answering: 0
    signal answered(int questionId, bool confirmed)

    title: question.titleKey ? qsTr(question.titleKey) : ""
    message: question.text || ""
    confirmText: question.confirmKey ? qsTr(question.confirmKey) : ""
    destructive: !!question.destructive

    onQuestionChanged: {
        if (question.id) {
            answering = question.id;
            open();
        } else if (opened) {
            close();
        }
    }
    onConfirmed: answered(answering, true)
    onDismissed: answered(answering, false)
}
