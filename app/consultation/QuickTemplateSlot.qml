import QtQuick

// The place of the quick-template panel in the recording bar. The panel comes with the quick
// templates; this placeholder takes its width until then.
Item {
    property var screenState: null

    objectName: "quickTemplateSlot"
    implicitHeight: 36
}
