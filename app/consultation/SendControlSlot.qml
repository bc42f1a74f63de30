import QtQuick

// The place of the send control in the bottom bar, centred; the send control takes it.
Item {
    property var screenState: null

    objectName: "sendControlSlot"
    implicitWidth: 220
    implicitHeight: 48
}
