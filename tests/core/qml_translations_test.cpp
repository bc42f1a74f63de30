/*
 * Shows that QML texts follow a language switch in place. A LanguageState drives a QmlTranslations
 * object attached to the engine; when the language changes, bindings that use qsTr are evaluated
 * again on the same root object, which is created just once.
 */
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/platform/storage/preferences_store.h"

#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <QQmlComponent>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// The QML module's plugin is linked in statically, so it has to be imported here for "import
// Tirva.Core" to work below.
Q_IMPORT_QML_PLUGIN(Tirva_CorePlugin)

namespace tirva {
namespace {

TEST(QmlTranslationsTest, ALanguageSwitchChangesBoundTextsWithoutRebuildingTheWindow) {
  test::TempFolder folder;
  SettingsPreferencesStore preferences(folder.filePath("prefs.ini"));
  auto language = LanguageState::create(preferences, "de");
  test::runTask(language->loadLanguagePreference());

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  // Must exist before the component is created, so that the first texts are already German;
  // declared after the engine and the language it refers to, it is destroyed before them.
  QmlTranslations translations(engine, *language);
  QQmlComponent component(&engine);
  component.setData(R"(
      import QtQuick
      import Tirva.Core
      Item {
          property string cancel: qsTr("common.cancel")
          property string mismatch: I18n.withParams(qsTr("send.warningMismatch"),
                                                    {pvs: "A", current: "B"})
      })",
                    QUrl());
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  EXPECT_EQ(root->property("cancel").toString(), QStringLiteral("Abbrechen"));

  test::runTask(language->setLanguage("fr"));
  EXPECT_EQ(root->property("cancel").toString(), QStringLiteral("Annuler"));
  // The binding passes qsTr's result through I18n.withParams, so the new language must reach
  // nested calls and have its parameters filled in again.
  EXPECT_EQ(root->property("mismatch").toString(),
            QStringLiteral("Avertissement : Patient PVS « A » ≠ Patient actuel « B »"));
}

}  // namespace
}  // namespace tirva
