import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A multi-line text input two lines high that scrolls beyond that. Tab moves on to the next
// control instead of inserting a tab character.
ScrollView {
    id: area
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    // The text changed; a binding that sets it back to the same value causes no echo.
    signal edited(string text)

    Layout.preferredHeight: Math.max(input.font.pixelSize * 2 * 1.4 + input.topPadding + input.bottomPadding, 64)
    contentWidth: availableWidth

    TextArea {
        id: input
        objectName: area.objectName + ":input"
        wrapMode: TextEdit.Wrap
        onTextChanged: area.edited(text)
        Keys.onTabPressed: event => {
            nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason);
            event.accepted = true;
        }
        Keys.onBacktabPressed: event => {
            nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason);
            event.accepted = true;
        }
    }
}
