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
        spacing: 8
        Item {
            implicitWidth: 16
        }
        AppIcon {
            name: dialog.outcome.success ? "check_circle" : "error"
            color: dialog.outcome.success ? "#1E8E3E" : "#D93025"
        }
        Label {
            objectName: "testResultTitle"
            text: dialog.outcome.success ? "Target Test Success" : "Target Test Failed"
            font.bold: true
            font.pixelSize: 18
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
                    color: "#F8F9FA"
                    border.color: "#E0E0E0"
                }
                Label {
                    objectName: "testResultText"
                    width: parent.width
                    text: dialog.outcome.text ? dialog.outcome.text : "(empty)"
                    color: dialog.outcome.text ? Material.foreground : "#9AA0A6"
                    font.family: "monospace"
                    wrapMode: Text.Wrap
                }
            }
            Label {
                text: "Length: " + (dialog.outcome.text || "").length + " characters"
                color: "#5F6368"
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
                    color: "#FCE8E6"
                }
                Label {
                    objectName: "testResultError"
                    width: parent.width
                    text: dialog.outcome.error || "Unknown error occurred"
                    color: "#D93025"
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
