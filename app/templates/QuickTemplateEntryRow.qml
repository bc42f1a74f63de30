import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tirva.Ui

// One code of a code list: the code, its description and a red delete button that shows
// faintly until the pointer is over the row.
RowLayout {
    id: row
    property string code
    property string description
    signal codeEdited(string text)
    signal descriptionEdited(string text)
    signal deleteRequested

    spacing: 6

    HoverHandler {
        id: hover
    }

    component CompactField: TextField {
        id: compact
        selectByMouse: true
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        rightPadding: 8
        font.pixelSize: Theme.textSizeBody
        background: Rectangle {
            radius: 6
            color: "white"
            border.width: compact.activeFocus ? 1 : 0
            border.color: compact.Material.accentColor
        }
    }

    CompactField {
        objectName: "entryCode"
        text: row.code
        placeholderText: qsTr("schnellvorlagen.codeHint")
        onTextEdited: row.codeEdited(text)
        verticalAlignment: TextInput.AlignTop
        // As high as the description beside it, so both read on one line.
        Layout.preferredHeight: description.implicitHeight
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        Layout.preferredWidth: 2
    }
    TextArea {
        id: description
        objectName: "entryDescription"
        text: row.description
        placeholderText: qsTr("schnellvorlagen.descriptionHint")
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        rightPadding: 8
        font.pixelSize: Theme.textSizeBody
        background: Rectangle {
            radius: 6
            color: "white"
            border.width: description.activeFocus ? 1 : 0
            border.color: description.Material.accentColor
        }
        onTextChanged: if (activeFocus)
            row.descriptionEdited(text)
        Keys.onTabPressed: event => {
            nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
            event.accepted = true;
        }
        Keys.onBacktabPressed: event => {
            nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
            event.accepted = true;
        }
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        Layout.preferredWidth: 4
    }
    IconButton {
        objectName: "entryDelete"
        iconName: "close"
        iconSize: 18
        iconColor: Theme.error
        toolTipText: qsTr("common.delete")
        opacity: hover.hovered || activeFocus ? 1 : 0.15
        Behavior on opacity  {
            NumberAnimation {
                duration: 120
            }
        }
        onClicked: row.deleteRequested()
        Layout.preferredHeight: description.implicitHeight
        Layout.alignment: Qt.AlignTop
    }
}
