import QtQuick

// Shows over the window every dialog a service opens through the screens' services
// (`ScreenServices.showDialog`): the dialog file with its state, which goes when the dialog
// has closed.
Item {
    id: host
    property var services: null

    Connections {
        target: host.services
        function onDialogRequested(dialogState, qmlFile) {
            const component = Qt.createComponent(qmlFile)
            if (component.status !== Component.Ready) {
                console.warn("Cannot load " + qmlFile + ": " + component.errorString())
                dialogState.dismiss()
                host.services.releaseDialogState(dialogState)
                return
            }
            const dialog = component.createObject(host, { dialogState: dialogState })
            dialog.closed.connect(() => {
                dialog.destroy()
                host.services.releaseDialogState(dialogState)
            })
            dialog.open()
        }
    }
}
