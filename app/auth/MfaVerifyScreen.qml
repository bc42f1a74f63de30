import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// "/mfa": the six-digit code of the authenticator app.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("MfaVerifyScreen")

    objectName: "page:/mfa"
    background: null
    header: GradientAppBar {
        title: qsTr("mfa.title")
        maxContentWidth: 800
        IconButton {
            objectName: "logoutButton"
            iconName: "logout"
            toolTipText: qsTr("common.logout")
            onClicked: page.screenState.logout()
        }
    }

    function focusDigit(index) {
        const field = digitFields.itemAt(index);
        if (field)
            field.forceActiveFocus();
    }

    ScreenColumn {
        anchors.fill: parent

        Pane {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Math.min(500, parent.width)
            padding: 24
            background: Rectangle {
                color: "white"
                radius: 12
                border.color: Theme.grey300
            }

            ColumnLayout {
                anchors.fill: parent
                spacing: 14

                AppIcon {
                    name: "verified_user"
                    size: 48
                    color: Theme.indigo500
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: qsTr("mfa.confirmIdentity")
                    font.pixelSize: 22
                    font.bold: true
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: qsTr("mfa.enterCodeFromApp")
                    color: Theme.grey700
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Label {
                    readonly property var name: page.screenState.selectedFactorName
                    objectName: "verifyingWith"
                    visible: name !== undefined && name !== null
                    text: name !== undefined && name !== null ? I18n.withParams(qsTr("mfa.verifyingWith"), {
                            "name": name
                        }) : ""
                    Layout.alignment: Qt.AlignHCenter
                }

                Row {
                    id: digitRow
                    spacing: Theme.spacing
                    Layout.alignment: Qt.AlignHCenter
                    Repeater {
                        id: digitFields
                        model: 6
                        TextField {
                            required property int index
                            objectName: "digit" + index
                            width: 48
                            height: 56
                            font.pixelSize: 22
                            horizontalAlignment: TextInput.AlignHCenter
                            inputMethodHints: Qt.ImhDigitsOnly
                            text: page.screenState.digits[index]
                            // The state decides what stays: one digit, a pasted code spread over
                            // the fields, or nothing.
                            onTextEdited: {
                                page.screenState.enterText(index, text, cursorPosition);
                                text = Qt.binding(() => page.screenState.digits[index]);
                            }
                            // Backspace in an empty field goes back to the one before.
                            Keys.onPressed: event => {
                                if (event.key === Qt.Key_Backspace && text.length === 0 && index > 0) {
                                    page.focusDigit(index - 1);
                                    event.accepted = true;
                                }
                            }
                        }
                    }
                }

                ErrorLine {
                    objectName: "errorMessage"
                    text: page.screenState.errorMessage
                }

                BusyButton {
                    objectName: "confirmButton"
                    text: qsTr("mfa.confirm")
                    busy: page.screenState.isLoading
                    enabled: !page.screenState.isLoading && page.screenState.codeComplete
                    onClicked: page.screenState.verify()
                }
                IconTextButton {
                    objectName: "switchDeviceButton"
                    visible: page.screenState.canSwitchDevice
                    flat: true
                    iconName: "smartphone"
                    text: qsTr("mfa.switchDevice")
                    onClicked: chooser.open()
                    Layout.alignment: Qt.AlignHCenter
                }
                Button {
                    objectName: "cancelAuthButton"
                    flat: true
                    text: qsTr("mfa.cancelAuth")
                    onClicked: page.screenState.cancel()
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }

    FactorChooser {
        id: chooser
        objectName: "deviceChooser"
        factors: page.screenState.allFactors
        selectedId: page.screenState.selectedFactorId
        onChosen: index => page.screenState.selectFactor(index)
    }

    Connections {
        target: page.screenState
        function onFocusRequested(index) {
            page.focusDigit(index);
        }
    }
    StackView.onActivated: focusDigit(0)
}
