pragma Singleton
import QtQuick

// The application's one icon set, bundled into the resources at build time.
QtObject {
    readonly property FontLoader loader: FontLoader {
        source: "qrc:/fonts/MaterialIcons-Regular.ttf"
    }
    readonly property string family: loader.name
}
