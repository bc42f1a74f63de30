import QtQuick
import QtQuick.Controls

// The application's main window. The app shell with its routes fills it.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: "Tirva"
}
