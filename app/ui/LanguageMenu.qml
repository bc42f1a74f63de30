import QtQuick
import QtQuick.Controls

// The language menu of the unauthenticated screens; shows the current language.
IconTextButton {
    id: button
    required property var services
    readonly property var languages: [{
            "code": "de",
            "label": "Deutsch"
        }, {
            "code": "fr",
            "label": "Français"
        }, {
            "code": "en",
            "label": "English"
        }]

    objectName: "languageMenuButton"
    flat: true
    iconName: "language"
    text: {
        for (const entry of languages) {
            if (entry.code === services.language)
                return entry.label;
        }
        return services.language;
    }
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "languageMenu"
        y: button.height
        Repeater {
            model: button.languages
            MenuItem {
                required property var modelData
                objectName: "language:" + modelData.code
                text: modelData.label
                onTriggered: button.services.setLanguage(modelData.code)
            }
        }
    }
}
