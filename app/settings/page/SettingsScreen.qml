import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Notices
import Tirva.Ui

// "/settings": the links to the other settings pages, the switches of this computer, the
// language, log-out and account deletion, and the version; five taps on the version show the
// developer options (the automation hub's entry among them) until the page is left.
Page {
    id: page
    required property var services
    property var routeArguments
    readonly property var screenState: services.createState("SettingsScreen")

    objectName: "page:/settings"
    Keys.onEscapePressed: page.services.navigator.pop()
    background: null
    header: GradientAppBar {
        title: qsTr("settings.title")
        maxContentWidth: 800
        IconButton {
            objectName: "settingsLogout"
            visible: page.screenState !== null
            iconName: "logout"
            toolTipText: qsTr("settings.logout")
            onClicked: page.logoutRequested()
        }
    }

    signal logoutRequested

    // The body needs its state: a shell without the settings' services shows the bar alone.
    Loader {
        id: content
        anchors.fill: parent
        active: page.screenState !== null
        focus: true
        sourceComponent: Item {
            id: list
            // The entry used last, focused again when the page is shown again.
            property Item lastFocused: profileEntry

            function focusEntry() {
                (list.lastFocused && list.lastFocused.visible ? list.lastFocused : profileEntry).forceActiveFocus(); // qmllint disable type
            }

            Connections {
                target: page
                function onLogoutRequested() {
                    logoutDialog.open();
                }
            }

            // Tab moves through the entries; the one with the focus scrolls into view.
            Connections {
                target: page.Window.window
                function onActiveFocusItemChanged() {
                    const focused = page.Window.activeFocusItem;
                    if (body.reveal(focused))
                        list.lastFocused = focused;
                }
            }

            ScreenColumn {
                id: body
                objectName: "screenBody"
                anchors.fill: parent
                maxWidth: 800

                SettingsHeading {
                    text: qsTr("settings.section.profile")
                }
                SettingsEntry {
                    id: profileEntry
                    objectName: "profileEntry"
                    iconName: "person"
                    title: qsTr("settings.profileVorlagen")
                    subtitle: qsTr("settings.profileCategoriesSubtitle")
                    onClicked: page.services.navigator.push("/profile")
                }
                SettingsEntry {
                    objectName: "referralEntry"
                    iconName: "groups"
                    title: qsTr("referral.settingsTitle")
                    subtitle: qsTr("referral.settingsSubtitle")
                    onClicked: referralDialog.open()
                }

                SettingsHeading {
                    text: qsTr("settings.section.operation")
                }
                SettingsEntry {
                    objectName: "hotkeysEntry"
                    iconName: "keyboard"
                    title: qsTr("settings.hotkeys.title")
                    subtitle: qsTr("settings.hotkeys.subtitle")
                    trailingText: page.screenState.hotkeyLabel
                    onClicked: page.services.navigator.push("/settings/hotkeys")
                }
                SettingsEntry {
                    objectName: "textBlocksEntry"
                    iconName: "short_text"
                    title: qsTr("settings.textbausteine.title")
                    subtitle: qsTr("settings.textbausteine.subtitle")
                    onClicked: page.services.navigator.push("/settings/textbausteine")
                }
                SettingsSwitch {
                    objectName: "autoRecordSwitch"
                    iconName: "fiber_manual_record"
                    title: qsTr("settings.autoRecordTitle")
                    subtitle: qsTr("settings.autoRecordSubtitle")
                    value: page.screenState.autoRecordOnHotkey
                    onChangedByUser: checked => page.screenState.setAutoRecordOnHotkey(checked)
                }
                SettingsSwitch {
                    objectName: "maximizeSwitch"
                    iconName: "open_in_full"
                    title: qsTr("settings.maximizeTirva")
                    subtitle: qsTr("settings.maximizeTirvaDescription")
                    value: page.screenState.maximizeWindow
                    onChangedByUser: checked => page.screenState.setMaximizeWindow(checked)
                }

                SettingsHeading {
                    text: qsTr("settings.section.billing")
                }
                SettingsEntry {
                    objectName: "billingEntry"
                    iconName: "link"
                    title: qsTr("settings.billingLinkages.title")
                    subtitle: qsTr("settings.billingLinkages.subtitle")
                    onClicked: page.services.navigator.push("/settings/abrechnung")
                }

                AdvancedSettingsCard {
                    id: advanced
                    Layout.topMargin: 10

                    Rectangle {
                        radius: 12
                        color: "white"
                        border.color: Theme.slate150
                        Layout.fillWidth: true
                        implicitHeight: languageRow.implicitHeight + 20
                        RowLayout {
                            id: languageRow
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 12
                            spacing: Theme.spacingSection
                            AppIcon {
                                name: "language"
                                color: Theme.primary
                            }
                            Label {
                                text: qsTr("settings.language")
                                font.pixelSize: Theme.textSizeLead
                                font.weight: Font.Medium
                                Layout.fillWidth: true
                            }
                            ComboBox {
                                id: languageChoice
                                readonly property var languages: [{
                                        "value": "de",
                                        "text": "DE Deutsch"
                                    }, {
                                        "value": "fr",
                                        "text": "FR Francais"
                                    }, {
                                        "value": "en",
                                        "text": "EN English"
                                    }]
                                objectName: "languageChoice"
                                model: languages
                                textRole: "text"
                                valueRole: "value"
                                currentIndex: languages.findIndex(entry => entry.value === page.screenState.language)
                                Layout.preferredWidth: 180
                                Accessible.name: qsTr("settings.language")
                                onActivated: index => {
                                    page.screenState.setLanguage(languages[index].value);
                                    currentIndex = Qt.binding(() => languages.findIndex(entry => entry.value === page.screenState.language));
                                }
                            }
                        }
                    }
                    SettingsSwitch {
                        objectName: "noAudioSwitch"
                        iconName: "mic_off"
                        title: qsTr("noAudio.settingTitle")
                        subtitle: qsTr("noAudio.settingHint")
                        value: page.screenState.noAudioWarning
                        onChangedByUser: checked => page.screenState.setNoAudioWarning(checked)
                    }
                    SettingsSwitch {
                        objectName: "consentSwitch"
                        iconName: "fact_check"
                        title: qsTr("settings.consentCheckbox")
                        subtitle: qsTr("settings.consentCheckboxDescription")
                        value: page.screenState.consentCheckbox
                        onChangedByUser: checked => page.screenState.setConsentCheckbox(checked)
                    }
                    SettingsSwitch {
                        objectName: "durationSwitch"
                        iconName: "timer"
                        title: qsTr("settings.durationDocumentation")
                        subtitle: qsTr("settings.durationDocumentationDescription")
                        value: page.screenState.durationDocumentation
                        onChangedByUser: checked => page.screenState.setDurationDocumentation(checked)
                    }
                    SettingsEntry {
                        objectName: "expiryEntry"
                        iconName: "auto_delete"
                        title: qsTr("settings.expiration.title")
                        subtitle: qsTr("settings.expiration.subtitle")
                        onClicked: expiryDialog.active = true
                    }
                    SettingsEntry {
                        objectName: "icdRegisterEntry"
                        iconName: "list_alt"
                        title: qsTr("settings.icdRegister.title")
                        subtitle: qsTr("settings.icdRegister.subtitle")
                        onClicked: page.services.navigator.push("/settings/icd-register")
                    }
                    SettingsEntry {
                        objectName: "integrationEntry"
                        visible: page.screenState.developerOptionsUnlocked
                        iconName: "integration_instructions"
                        title: qsTr("settings.integrationTitle")
                        subtitle: qsTr("settings.integrationSubtitle")
                        onClicked: page.services.navigator.push("/automatisierung")
                    }
                }

                SettingsHeading {
                    text: qsTr("settings.section.accountSecurity")
                }
                SettingsEntry {
                    objectName: "mfaEntry"
                    iconName: "security"
                    title: qsTr("mfa.title")
                    subtitle: qsTr("settings.mfaSubtitle")
                    onClicked: page.services.navigator.push("/mfa-setup")
                }
                SettingsEntry {
                    objectName: "deleteAccountEntry"
                    iconName: "delete_forever"
                    destructive: true
                    title: qsTr("settings.deleteAccount")
                    subtitle: qsTr("settings.deleteAccountSubtitle")
                    onClicked: deleteWarning.open()
                }

                AppVersionFooter {
                    versionText: page.screenState.versionText
                    Layout.topMargin: 8
                    onClicked: page.screenState.onVersionTapped()
                }
                DeveloperOptionsCard {
                    visible: page.screenState.developerOptionsUnlocked
                    screenState: page.screenState
                }
            }

            ConfirmDialog {
                id: logoutDialog
                objectName: "logoutDialog"
                title: qsTr("logout.confirmTitle")
                message: qsTr("logout.confirmMessage")
                confirmText: qsTr("logout.confirmButton")
                onConfirmed: page.screenState.logout()
            }
            ReferralDialog {
                id: referralDialog
                notice: page.screenState.referral
            }
            DeleteAccountWarningDialog {
                id: deleteWarning
                onProceed: deleteConfirm.open()
            }
            DeleteAccountConfirmDialog {
                id: deleteConfirm
                email: page.screenState.userEmail
                onConfirmed: page.screenState.deleteAccount()
            }
            DeletingAccountDialog {
                visible: page.screenState.deletingAccount
            }
            // Made for each opening: the dialog reads the stored value when it is created.
            Loader {
                id: expiryDialog
                active: false
                sourceComponent: PatientExpiryDialog {
                    services: page.services
                    // qmllint disable type
                    onClosed: Qt.callLater(() => {
                            expiryDialog.active = false;
                        })
                    // qmllint enable type
                }
                onLoaded: item.open() // qmllint disable type
            }
        }
    }

    StackView.onActivated: {
        if (!page.screenState)
            return;
        page.screenState.pageActivated();
        content.item.focusEntry(); // qmllint disable type
    }
}
