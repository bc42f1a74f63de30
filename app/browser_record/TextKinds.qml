pragma Singleton
import QtQuick
import Tirva.Ui

// The colour, icon and caption of each kind of field text and selector step, used alike by the
// mapping rows, the picker's entries and the inspector.
QtObject {
    readonly property var colors: ({
            "label": Theme.blue600,
            "placeholder": Theme.green600,
            "currentText": Theme.purple600,
            "nearbyLabel": Theme.teal600,
            "name": Theme.orange600,
            "model": Theme.orange600,
            "type": Theme.neutral600,
            "id": Theme.blue600,
            "class": Theme.green600,
            "attribute": Theme.orange600,
            "pseudo": Theme.purple600,
            "element": Theme.neutral600
        })
    readonly property var icons: ({
            "label": "label",
            "placeholder": "short_text",
            "currentText": "text_fields",
            "nearbyLabel": "place",
            "name": "badge",
            "model": "code",
            "type": "input"
        })
    readonly property var captions: ({
            "currentText": "Current Text",
            "nearbyLabel": "Nearby Label",
            "label": "Label",
            "placeholder": "Placeholder",
            "model": "NgModel"
        })
}
