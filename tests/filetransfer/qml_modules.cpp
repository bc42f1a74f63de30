// The application's QML modules are static: import the ones these tests load.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tirva_CorePlugin)
Q_IMPORT_QML_PLUGIN(Tirva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_NoticesPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_PatientsPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_FileTransferPlugin)
