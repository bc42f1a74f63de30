import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tirva.Ui

// Finds any template by name. The options open below the field once something is typed;
// Up and Down move the highlight, Enter applies the highlighted one (then the field empties and
// lets go of the focus), a tap applies the tapped one (its name stays in the field), and a
// secondary click asks for that template's menu.
TextField {
    id: field
    property var panelState
    property int highlighted: 0
    readonly property var options: panelState ? panelState.searchOptions(text) : []
    signal menuRequested(string templateId)

    implicitWidth: 190
    leftPadding: 36
    placeholderText: qsTr("schnellvorlagen.searchHint")
    selectByMouse: true

    function choose(index, byKey) {
        const option = options[index];
        if (!option)
            return;
        text = option.name;
        popup.close();
        panelState.applyQuickTemplate(option.id);
        if (byKey) {
            text = "";
            focus = false;
        }
    }

    onTextEdited: {
        highlighted = 0;
        if (text.trim().length > 0)
            popup.open();
        else
            popup.close();
    }
    Keys.onDownPressed: highlighted = Math.min(highlighted + 1, options.length - 1)
    Keys.onUpPressed: highlighted = Math.max(highlighted - 1, 0)
    Keys.onEscapePressed: event => {
        if (popup.visible)
            popup.close();
        else
            event.accepted = false;
    }
    onAccepted: if (popup.visible)
        choose(highlighted, true)

    AppIcon {
        name: "search"
        size: 20
        color: field.Material.hintTextColor
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    Popup {
        id: popup
        objectName: "templateSearchOptions"
        y: field.height
        width: 260
        readonly property real rowHeight: 40
        height: Math.min(320, Math.max(field.options.length, 1) * rowHeight + topPadding + bottomPadding)
        padding: 4
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        ListView {
            id: list
            anchors.fill: parent
            clip: true
            model: field.options
            currentIndex: field.highlighted
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                objectName: "option:" + modelData.name
                width: list.width
                height: popup.rowHeight
                text: modelData.name
                font.bold: index === field.highlighted
                background: Rectangle {
                    color: index === field.highlighted ? Theme.primaryContainer : "transparent"
                    radius: 4
                }
                onClicked: field.choose(index, false)
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: field.menuRequested(modelData.id)
                }
            }
        }
        Label {
            objectName: "templateSearchNoMatches"
            visible: field.options.length === 0
            anchors.fill: parent
            leftPadding: 12
            verticalAlignment: Text.AlignVCenter
            text: qsTr("schnellvorlagen.searchNoMatches")
            color: field.Material.hintTextColor
        }
    }
}
