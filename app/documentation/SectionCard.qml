import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tirva.Ui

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
        border.color: Theme.grey300
    }

    ColumnLayout {
        id: column
        width: card.availableWidth
        spacing: Theme.spacingWide
    }
}
