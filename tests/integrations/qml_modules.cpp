// The application's QML modules are static: import the ones these tests load.
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tirva_CorePlugin)
Q_IMPORT_QML_PLUGIN(Tirva_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tirva_IntegrationsPlugin)
