// Composition root: creates the services and the state container, nothing else.
#include "app/core/language_state.h"
#include "app/core/navigator.h"
#include "app/core/provider_container.h"
#include "app/core/qml_translations.h"
#include "app/platform/preferences_store.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Tirva_CorePlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setOrganizationName(QStringLiteral("Kovlen Sarl-s"));
  QGuiApplication::setApplicationName(QStringLiteral("Tirva"));
  QQuickStyle::setStyle(QStringLiteral("Material"));

  const QString settingsDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  QDir().mkpath(settingsDir);
  tirva::SettingsPreferencesStore preferences(settingsDir + QStringLiteral("/preferences.ini"));
  tirva::GlobalProviderContainer::initialize(
      std::make_unique<tirva::ProviderContainer>(preferences));
  tirva::LanguageState& language = tirva::GlobalProviderContainer::instance().languageState();

  int exitCode = 0;
  {  // The shell and its engine go before the state holders they show.
    tirva::Navigator navigator;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    tirva::QmlTranslations translations(engine, language);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.setInitialProperties({{QStringLiteral("navigator"), QVariant::fromValue(&navigator)}});
    engine.load(QUrl(QStringLiteral("qrc:/Tirva/Core/AppWindow.qml")));
    // After the shell is loaded, so it shows the first route.
    navigator.push(QStringLiteral("/"));
    exitCode = QGuiApplication::exec();
  }
  tirva::GlobalProviderContainer::disposeProviderContainer();
  return exitCode;
}
