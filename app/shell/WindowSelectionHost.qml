import QtQuick

// Shows the window-selection dialog over the window for every state the presenter of the
// services outside the screens (the hotkey flow) opens.
Item {
    id: host
    property var presenter: null

    Connections {
        target: host.presenter
        function onOpened(dialogState) {
            const component = Qt.createComponent("qrc:/Tirva/Detection/WindowSelectionDialog.qml");
            if (component.status !== Component.Ready) {
                console.warn("Cannot load the window selection: " + component.errorString());
                dialogState.dismiss();
                return;
            }
            const dialog = component.createObject(host, {
                    "objectName": "windowSelectionDialog",
                    "dialogState": dialogState
                });
            dialog.closed.connect(() => dialog.destroy());
            dialog.open();
        }
    }
}
