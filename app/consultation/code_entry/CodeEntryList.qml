import QtQuick
import QtQuick.Layouts
import Tirva.Core
import Tirva.Ui

// A card's code entries as read-only rows: the code in bold, ": ", its description, for "icd"
// the provenance badge and the register hint, and a delete control that shows fully only
// while the pointer is over its row. Hairlines part the rows.
ColumnLayout {
    id: list
    required property var card
    readonly property var rows: card.rows

    spacing: 0

    Repeater {
        model: list.rows
        delegate: ColumnLayout {
            id: entryRow
            required property int index
            required property string code
            required property string description
            required property bool hidden
            required property bool autoAdded
            required property string ebmCipher
            required property bool notInRegister
            objectName: "card:" + list.card.categoryKey + ":row:" + index
            Layout.fillWidth: true
            visible: !hidden
            spacing: 0

            HoverHandler {
                id: rowHover
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    text: "<b>" + escaped(entryRow.code) + "</b>: " + escaped(entryRow.description)
                    font.pixelSize: Theme.textSizeBodyLarge
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                    color: Theme.grey900
                    function escaped(value) {
                        return value.replace(/&/g, "&amp;").replace(/</g, "&lt;");
                    }
                }
                CodeEntryMark {
                    objectName: "icd_provenance_badge_" + entryRow.code
                    visible: entryRow.autoAdded
                    text: entryRow.ebmCipher !== "" ? I18n.withParams(qsTr("icd.autoAddedBadgeEbm"), {
                            "cipher": entryRow.ebmCipher
                        }) : qsTr("icd.autoAddedBadge")
                    toolTipText: qsTr("icd.autoAddedTooltip")
                }
                CodeEntryMark {
                    objectName: "icd_register_hint_" + entryRow.code
                    visible: entryRow.notInRegister
                    error: true
                    text: qsTr("icd.notInRegister")
                    toolTipText: qsTr("icd.notInRegisterTooltip")
                }
                IconButton {
                    objectName: "card:" + list.card.categoryKey + ":deleteRow:" + entryRow.index
                    iconName: "close"
                    iconSize: 16
                    iconColor: rowHover.hovered ? Theme.error : Theme.grey700
                    toolTipText: "Delete entry"
                    opacity: rowHover.hovered ? 1 : 0.3
                    Behavior on opacity  {
                        NumberAnimation {
                            duration: 150
                        }
                    }
                    onClicked: list.card.deleteEntry(entryRow.index)
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.slate100
                visible: entryRow.index < list.rows.count - 1
            }
        }
    }
}
