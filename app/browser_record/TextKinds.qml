pragma Singleton
import QtQuick

// The colour, icon and caption of each kind of field text and selector part, used alike by the
// mapping rows, the picker's entries and the inspector.
QtObject {
    readonly property var colors: ({
            "label": "#1E88E5",
            "placeholder": "#43A047",
            "currentText": "#8E24AA",
            "nearbyLabel": "#00897B",
            "name": "#FB8C00",
            "model": "#FB8C00",
            "type": "#757575",
            "id": "#1E88E5",
            "class": "#43A047",
            "attribute": "#FB8C00",
            "pseudo": "#8E24AA",
            "element": "#757575"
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
