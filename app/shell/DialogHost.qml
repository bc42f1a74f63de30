import QtQuick

// Shows over the window every dialog a service opens through the screens' services
// (`ScreenServices.showDialog`): the dialog file with its state, which goes when the dialog
// has closed.
Item {
    id: host
    property var services: null
    // The open dialogs with their close handlers. A popup destroyed during its closing
    // transition (the window closes) still signals `closed` from its destructor, when it can no
    // longer be used from here: the host lets go of every handler first.
    property var openDialogs: []

    function release(entry) {
        openDialogs = openDialogs.filter(open => open !== entry);
        entry.dialog.closed.disconnect(entry.onClosed);
        host.services.releaseDialogState(entry.dialogState);
    }

    Component.onDestruction: openDialogs.forEach(entry => release(entry))

    Connections {
        target: host.services
        function onDialogRequested(dialogState, qmlFile) {
            const component = Qt.createComponent(qmlFile);
            if (component.status !== Component.Ready) {
                console.warn("Cannot load " + qmlFile + ": " + component.errorString());
                dialogState.dismiss();
                host.services.releaseDialogState(dialogState);
                return;
            }
            const entry = {
                "dialog": component.createObject(host, {
                        "dialogState": dialogState
                    }),
                "dialogState": dialogState
            };
            entry.onClosed = () => {
                release(entry);
                entry.dialog.destroy();
            };
            entry.dialog.closed.connect(entry.onClosed);
            openDialogs = openDialogs.concat([entry]);
            entry.dialog.open();
        }
    }
}
