import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// What a target test read: the text on success, the error otherwise.
Dialog {
    id: dialog
    property var outcome: ({})
    signal copyRequested(string text)

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(Overlay.overlay ? Overlay.overlay.width - 48 : 520, 520)
    closePolicy: Popup.CloseOnEscape
    header: RowLayout {
        spacing: Theme.spacing
        Item {
            implicitWidth: 16
        }
        AppIcon {
            name: dialog.outcome.success ? "check_circle" : "error"
            color: dialog.outcome.success ? Theme.success : Theme.red600
        }
        Label {
            objectName: "testResultTitle"
            text: dialog.outcome.success ? "Target Test Success" : "Target Test Failed"
            font.bold: true
            font.pixelSize: Theme.textSizeTitle
            topPadding: 16
        }
    }

    ColumnLayout {
        width: parent.width
        Label {
            text: "Target: " + (dialog.outcome.targetName || "")
            font.bold: true
        }
        ColumnLayout {
            visible: !!dialog.outcome.success
            Layout.fillWidth: true
            Label {
                text: "Current Text Content:"
            }
            Frame {
                Layout.fillWidth: true
                background: Rectangle {
                    radius: 6
                    color: Theme.grey50
                    border.color: Theme.neutral300
                }
                Label {
                    objectName: "testResultText"
                    width: parent.width
                    text: dialog.outcome.text ? dialog.outcome.text : "(empty)"
                    color: dialog.outcome.text ? Material.foreground : Theme.grey500
                    font.family: "monospace"
                    wrapMode: Text.Wrap
                }
            }
            Label {
                text: "Length: " + (dialog.outcome.text || "").length + " characters"
                color: Theme.grey700
            }
        }
        ColumnLayout {
            visible: !dialog.outcome.success
            Layout.fillWidth: true
            Label {
                text: "Error Details:"
            }
            Frame {
                Layout.fillWidth: true
                background: Rectangle {
                    radius: 6
                    color: Theme.red50
                }
                Label {
                    objectName: "testResultError"
                    width: parent.width
                    text: dialog.outcome.error || "Unknown error occurred"
                    color: Theme.red600
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "testResultClose"
            text: "Close"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "testResultCopy"
            visible: !!dialog.outcome.success
            text: "Copy Text"
            onClicked: {
                dialog.close();
                dialog.copyRequested(dialog.outcome.text || "");
            }
        }
    }
}
