import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// The quick-template editor over the screen: the name, one field per text category and one
// code list per code category, then cancel and save. Escape, the close button and cancel close
// it without saving (also while a save runs).
Dialog {
    id: dialog
    required property var editorState
    readonly property real windowWidth: Overlay.overlay ? Overlay.overlay.width : 800
    readonly property real windowHeight: Overlay.overlay ? Overlay.overlay.height : 600

    objectName: "quickTemplateEditor"
    modal: true
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(780, windowWidth - 32)
    height: Math.min(implicitHeight, windowHeight * 0.85)
    padding: 0
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: "white"
        radius: 16
    }

    Component.onCompleted: open()
    onOpened: if (editorState.creating)
        nameField.input.forceActiveFocus()
    onClosed: editorState.close()

    header: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 12
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            Label {
                objectName: "editorTitle"
                text: qsTr(dialog.editorState.titleKey)
                font.pixelSize: Theme.textSizeTitle
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "editorClose"
                iconName: "close"
                toolTipText: qsTr("common.close")
                onClicked: dialog.close()
            }
        }
        Rectangle {
            color: Theme.grey300
            implicitHeight: 1
            Layout.fillWidth: true
        }
    }

    contentItem: ScrollView {
        id: body
        objectName: "editorBody"
        contentWidth: availableWidth
        clip: true
        implicitHeight: form.implicitHeight + 40

        ColumnLayout {
            id: form
            readonly property bool twoColumns: width >= 620
            x: 24
            y: 20
            width: body.availableWidth - 48
            spacing: Theme.spacingSection

            LabelledTemplateField {
                id: nameField
                objectName: "templateName"
                label: qsTr("schnellvorlagen.nameLabel")
                hint: qsTr("schnellvorlagen.nameHint")
                text: dialog.editorState.name
                onEdited: text => dialog.editorState.name = text
                onAccepted: dialog.editorState.save()
                Layout.fillWidth: true
            }
            BusyIndicator {
                objectName: "categoriesLoading"
                visible: dialog.editorState.loadingCategories
                running: visible
                Layout.alignment: Qt.AlignHCenter
            }
            GridLayout {
                visible: !dialog.editorState.loadingCategories
                columns: form.twoColumns ? 2 : 1
                columnSpacing: 20
                rowSpacing: 16
                Layout.fillWidth: true

                ColumnLayout {
                    spacing: Theme.spacingWide
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Layout.preferredWidth: form.twoColumns ? (form.width - 20) * 5 / 9 : form.width
                    Repeater {
                        model: dialog.editorState.textFields
                        LabelledTemplateField {
                            required property var modelData
                            objectName: "field:" + modelData.key
                            label: modelData.label
                            multiLine: true
                            text: dialog.editorState.fieldText(modelData.key)
                            onEdited: text => dialog.editorState.setFieldText(modelData.key, text)
                            Layout.fillWidth: true
                        }
                    }
                }
                ColumnLayout {
                    spacing: Theme.spacingWide
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    Layout.preferredWidth: form.twoColumns ? (form.width - 20) * 4 / 9 : form.width
                    Repeater {
                        model: dialog.editorState.codeLists
                        QuickTemplateCodeListBox {
                            required property var modelData
                            objectName: "codes:" + modelData.objectName
                            codeList: modelData
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }

    footer: ColumnLayout {
        spacing: 0
        Rectangle {
            color: Theme.grey300
            implicitHeight: 1
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: Theme.spacing
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.leftMargin: 24
            Label {
                objectName: "editorError"
                text: dialog.editorState.errorText
                color: Theme.error
                font.pixelSize: Theme.textSizeSmall
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                objectName: "editorCancel"
                flat: true
                text: qsTr("common.cancel")
                enabled: !dialog.editorState.saving
                onClicked: dialog.close()
            }
            BusyButton {
                objectName: "editorSave"
                text: qsTr("common.save")
                busy: dialog.editorState.saving
                enabled: dialog.editorState.canSave
                Layout.fillWidth: false
                Layout.preferredWidth: 120
                Layout.preferredHeight: 40
                onClicked: dialog.editorState.save()
            }
        }
    }
}
