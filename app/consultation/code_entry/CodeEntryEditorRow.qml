import QtQuick
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// One code of a card's editor: the code input (leaving or submitting it puts an "icd" code in
// the register's form) and the description input, both with the catalogue's suggestions below
// them, the marks of an "icd" code and a delete button.
RowLayout {
    id: entry
    required property var card
    property int row: -1
    property string code
    property string description
    property bool autoAdded: false
    property string ebmCipher
    property bool notInRegister: false
    signal deleteRequested

    spacing: 6

    function focusCode() {
        codeInput.forceActiveFocus(Qt.TabFocusReason);
    }

    CodeSuggestionField {
        id: codeInput
        objectName: "entryCode"
        card: entry.card
        text: entry.code
        placeholderText: qsTr("schnellvorlagen.codeHint")
        onEdited: value => entry.card.editEntryCode(entry.row, value)
        onChosen: (code, description) => entry.card.replaceEntry(entry.row, code, description)
        onAccepted: entry.card.normalizeEntryCode(entry.row)
        onActiveFocusChanged: if (!activeFocus)
            entry.card.normalizeEntryCode(entry.row)
        Layout.fillWidth: true
        Layout.preferredWidth: 2
    }
    CodeSuggestionField {
        id: descriptionInput
        objectName: "entryDescription"
        card: entry.card
        text: entry.description
        placeholderText: qsTr("schnellvorlagen.descriptionHint")
        onEdited: value => entry.card.editEntryDescription(entry.row, value)
        onChosen: (code, description) => entry.card.replaceEntry(entry.row, code, description)
        Layout.fillWidth: true
        Layout.preferredWidth: 4
    }
    CodeEntryMark {
        objectName: "icd_provenance_badge_" + entry.code
        visible: entry.autoAdded
        text: entry.ebmCipher !== "" ? I18n.withParams(qsTr("icd.autoAddedBadgeEbm"), {
                "cipher": entry.ebmCipher
            }) : qsTr("icd.autoAddedBadge")
        toolTipText: qsTr("icd.autoAddedTooltip")
    }
    CodeEntryMark {
        objectName: "icd_register_hint_" + entry.code
        visible: entry.notInRegister && !codeInput.activeFocus
        error: true
        text: qsTr("icd.notInRegister")
        toolTipText: qsTr("icd.notInRegisterTooltip")
    }
    IconButton {
        objectName: "entryDelete"
        iconName: "close"
        iconSize: 18
        iconColor: Theme.error
        toolTipText: "Delete entry"
        onClicked: entry.deleteRequested()
    }
}
