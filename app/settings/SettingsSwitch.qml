import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One switch of the settings: a card with an icon, a title, a subtitle and the switch. It
// shows `value`; a change by the user is reported (`changedByUser`) and the switch follows
// `value` again, so it moves only once its owner stored the change.
SwitchDelegate {
    id: entry
    property string iconName
    property string title
    property string subtitle
    property bool value
    signal changedByUser(bool checked)

    // The style puts the switch at the right edge only for a delegate with a text.
    text: title
    checked: value
    focusPolicy: Qt.StrongFocus
    padding: 14
    leftPadding: 16
    Layout.fillWidth: true
    Accessible.description: subtitle
    onToggled: {
        entry.changedByUser(entry.checked);
        entry.checked = Qt.binding(() => entry.value);
    }
    Keys.onReturnPressed: entry.flip()
    Keys.onEnterPressed: entry.flip()

    // What Space does, for Enter too.
    function flip() {
        entry.toggle();
        entry.toggled();
    }

    background: Rectangle {
        radius: 12
        color: entry.hovered ? Theme.blueTint120 : "white"
        border.width: entry.visualFocus ? 2 : 1
        border.color: entry.visualFocus ? Theme.primary : Theme.slate150
    }

    contentItem: RowLayout {
        spacing: Theme.spacingSection
        AppIcon {
            name: entry.iconName
            color: Theme.primary
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: entry.title
                font.pixelSize: Theme.textSizeLead
                font.weight: Font.Medium
                color: Theme.surfaceText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                visible: text.length > 0
                text: entry.subtitle
                font.pixelSize: Theme.textSizeBody
                color: Theme.grey700
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        // Keeps the text clear of the switch, which the style places at the right edge.
        Item {
            implicitWidth: entry.indicator ? entry.indicator.width + entry.spacing : 0
        }
    }
}
