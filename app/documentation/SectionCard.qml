import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One white card of a screen body; its children stack from the top.
Pane {
    id: card
    default property alias content: column.data
    property alias contentSpacing: column.spacing

    Layout.fillWidth: true
    padding: 20
    background: Rectangle {
        color: "white"
        radius: 12
        border.color: "#DADCE0"
    }

    ColumnLayout {
        id: column
        width: card.availableWidth
        spacing: 12
    }
}
