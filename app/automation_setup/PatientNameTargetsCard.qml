import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// "Patient Name Configuration": the targets that name the patient, the detection's preview
// and the window-title pattern set with a title to try.
Pane {
    id: card
    required property var cardState

    objectName: "patientNameCard"
    padding: 12
    // As the setup page's other cards.
    background: Rectangle {
        color: "white"
        radius: 8
        border.color: Theme.grey300
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            AppIcon {
                name: "badge"
                color: Theme.primary
            }
            Label {
                text: "Patient Name Configuration"
                font.bold: true
                font.pixelSize: Theme.textSizeSubtitle
            }
        }
        Label {
            text: "Configure which targets to read for patient name extraction. This is used for patient validation in the automation system."
            wrapMode: Text.Wrap
            color: Theme.grey700
            Layout.fillWidth: true
        }
        Label {
            objectName: "patientNameLoading"
            visible: card.cardState.loading
            text: "Loading patient name configuration..."
        }

        ColumnLayout {
            visible: !card.cardState.loading
            Layout.fillWidth: true
            spacing: 10

            Pane {
                objectName: "patientNameConfigured"
                visible: card.cardState.targetIds.length > 0
                Layout.fillWidth: true
                background: Rectangle {
                    radius: 8
                    color: Theme.primaryContainer
                }
                ColumnLayout {
                    width: parent.width
                    Label {
                        text: "Patient Name Targets Configured"
                        font.weight: Font.DemiBold
                    }
                    Label {
                        objectName: "patientNameSelected"
                        text: "Selected targets: " + card.cardState.targetIds.join(", ")
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    Label {
                        text: "Concatenation: \"" + card.cardState.concatenation + "\""
                    }
                }
            }
            Pane {
                objectName: "patientNamePreview"
                visible: card.cardState.targetIds.length > 0 && card.cardState.previewName !== ""
                Layout.fillWidth: true
                background: Rectangle {
                    radius: 8
                    color: Theme.grey100
                }
                ColumnLayout {
                    width: parent.width
                    Label {
                        text: "Current Preview:"
                    }
                    Label {
                        objectName: "patientNamePreviewText"
                        text: card.cardState.previewName
                        font.family: "monospace"
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        visible: card.cardState.previewInsuranceType !== ""
                        Label {
                            text: "Insurance Type: "
                        }
                        Label {
                            objectName: "patientNameInsurance"
                            text: card.cardState.previewInsuranceType
                            color: Theme.white
                            padding: 4
                            background: Rectangle {
                                radius: 4
                                color: card.cardState.previewInsuranceType === "Privat" ? Theme.purple600 : Theme.primary
                            }
                        }
                    }
                }
            }
            Pane {
                objectName: "patientNameMissing"
                visible: card.cardState.targetIds.length === 0
                Layout.fillWidth: true
                background: Rectangle {
                    radius: 8
                    color: Theme.yellow50
                }
                RowLayout {
                    width: parent.width
                    AppIcon {
                        name: "warning"
                        color: Theme.orange900
                    }
                    Label {
                        text: "No patient name targets configured. Patient validation will not work until you configure at least one target."
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Label {
                text: "Window Title Pattern Format"
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "patternDescription"
                text: card.cardState.patternDescription
                color: Theme.grey700
            }
            RowLayout {
                spacing: 0
                Repeater {
                    model: [{
                            "label": "Standard",
                            "value": "A"
                        }, {
                            "label": "Simple",
                            "value": "B"
                        }, {
                            "label": "CGM MEDISTAR",
                            "value": "C"
                        }]
                    delegate: Button {
                        required property var modelData
                        objectName: "patternSet:" + modelData.value
                        text: modelData.label
                        highlighted: card.cardState.patternSet === modelData.value
                        onClicked: card.cardState.choosePatternSet(modelData.value)
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: testTitle
                    objectName: "testWindowTitle"
                    placeholderText: "Enter a window title to test pattern"
                    Layout.fillWidth: true
                    onAccepted: card.cardState.testPattern(text)
                }
                IconButton {
                    objectName: "testPattern"
                    iconName: "science"
                    toolTipText: "Test Pattern"
                    onClicked: card.cardState.testPattern(testTitle.text)
                }
            }
            RowLayout {
                IconTextButton {
                    objectName: "editPatientNameTargets"
                    iconName: "edit"
                    text: card.cardState.targetIds.length > 0 ? "Edit Patient Name Configuration" : "Configure Patient Name Targets"
                    onClicked: card.cardState.edit()
                }
                IconTextButton {
                    objectName: "refreshPatientNamePreview"
                    visible: card.cardState.targetIds.length > 0
                    iconName: "refresh"
                    text: "Refresh Preview"
                    onClicked: card.cardState.refreshPreview()
                }
            }
        }
    }
}
