#pragma once

#include "app/auth/auth_service.h"
#include "app/auth/secret_clipboard.h"
#include "app/auth/sign_in_screen_state.h"
#include "app/backup/backup_services.h"
#include "app/config/automation_config_loader.h"
#include "app/config/automation_config_path.h"
#include "app/config/automation_data_service.h"
#include "app/core/language_state.h"
#include "app/core/qml_translations.h"
#include "app/notices/external_link.h"
#include "app/notices/notice_services.h"
#include "app/patients/patient_list_screen_state.h"
#include "app/patients/patient_services.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/shell/navigator.h"
#include "app/shell/screen_services.h"

#include "tests/patients/test_notices.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/support/hosted_account.h"
#include "tests/support/hosted_devstack.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_installers.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace tirva::test {

inline const QString kApiKey = QStringLiteral("praxis-api-key-42");

// The shell's window with the home screen of a signed-in user (aal2, password hash stored,
// API key in the user's row) over the devstack, driven the way a doctor would.
class HomeScreenFixture : public ::testing::Test {
protected:
  // `checksInstallers`: whether this installation checks (and so can run) update installers.
  explicit HomeScreenFixture(bool checksInstallers = true) : checksInstallers_(checksInstallers) {
    resetConfigPathForTesting();
  }
  ~HomeScreenFixture() override { resetConfigPathForTesting(); }

  void SetUp() override {
    ASSERT_TRUE(devstack.isRunning());
    runTask(account.store.write(AuthService::kUserPasswordKey, sha256Hex(kAccountPassword)));
  }
  // Every home-screen test also checks that the pages ran without a QML warning.
  void TearDown() override {
    window.reset();
    QStringList warnings;
    for (const QQmlError& warning : qmlWarnings) warnings.append(warning.toString());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
  }

  // The user's row of "users"; `apiKey` empty makes the column null.
  void seedUser(const Json& username, const QString& apiKey = kApiKey) {
    Json row{{"user_id", account.id}, {"username", username}, {"created_patients", 1999}};
    row["api_key"] = apiKey.isEmpty() ? Json(nullptr) : Json(apiKey);
    devstack.control(
        "POST", "/rows",
        Json{{"table", "users"}, {"on_conflict", "user_id"}, {"rows", Json::array({row})}});
  }
  // A patient row of the user; answers its id.
  QString seedPatient(const QString& patientnumber, const QDateTime& createdAt,
                      const Json& lastSentAt = nullptr) {
    const Json row{{"user_id", account.id},
                   {"patientnumber", patientnumber},
                   {"created_at", createdAt.toString(Qt::ISODateWithMs)},
                   {"last_sent_at", lastSentAt}};
    const Json stored = devstack.control("POST", "/rows",
                                         Json{{"table", "patients"}, {"rows", Json::array({row})}});
    return QString::number(stored.at(0).at("id").get<qint64>());
  }
  // The ciphertext the application writes for `identifier` (a crypto of its own, so the
  // screen's memo and cache stay untouched).
  QString encrypted(const QString& identifier) { return encrypted(QStringList{identifier}).front(); }
  // The same for many, with one key derivation for all of them.
  QStringList encrypted(const QStringList& identifiers) {
    CredentialStore credentials{account.store};
    ApiKeyService apiKeys{account.client, credentials};
    PatientNameCrypto crypto{apiKeys};
    QStringList ciphertexts;
    for (const QString& identifier : identifiers)
      ciphertexts.append(runTask(crypto.encrypt(identifier, sha256Hex(kAccountPassword))));
    return ciphertexts;
  }
  // `identifiers` as patients created an hour apart, the first the newest, stored in another
  // order than that.
  void seedPatientsHourly(const QStringList& identifiers) {
    const qsizetype count = identifiers.size();
    QStringList stored;
    QList<qsizetype> ages;
    for (qsizetype i = 0; i < count; ++i) {
      ages.append(i * 7 % count);  // a permutation unless 7 divides the count
      stored.append(identifiers[ages.last()]);
    }
    const QStringList ciphertexts = encrypted(stored);
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    Json rows = Json::array();
    for (qsizetype i = 0; i < count; ++i) {
      rows.push_back({{"user_id", account.id},
                      {"patientnumber", ciphertexts[i]},
                      {"created_at", newest.addSecs(-3600LL * ages[i]).toString(Qt::ISODateWithMs)}});
    }
    devstack.control("POST", "/rows", Json{{"table", "patients"}, {"rows", rows}});
  }
  // The user's rows of "patients" as stored.
  Json storedPatients() { return devstack.control("GET", QStringLiteral("/rows?table=patients")); }

  void show() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Tirva/Shell/AppWindow.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{"navigator", QVariant::fromValue(&navigator)},
         {"services", QVariant::fromValue<QObject*>(&services)}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    navigator.push(QStringLiteral("/home"));
    ASSERT_TRUE(waitForRoute("/home"));
    home = page();
  }
  // Shows the screen and waits until the list has loaded and every name has settled.
  void showLoaded() {
    show();
    ASSERT_TRUE(waitUntil([&] { return namesSettled(); }));
  }
  bool namesSettled() {
    PatientListModel* model = state() ? state()->patients() : nullptr;
    if (!model || state()->loading()) return false;
    for (int i = 0; i < model->count(); ++i) {
      if (model->row(i)->patientId &&
          model->row(i)->nameState == PatientListModel::NameState::pending)
        return false;
    }
    return true;
  }

  QQuickItem* page() const {
    QQuickItem* stack = findItem(window.get(), QStringLiteral("routeStack"));
    return stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
  }
  PatientListScreenState* state() const {
    return page() ? qobject_cast<PatientListScreenState*>(
                        page()->property("screenState").value<QObject*>())
                  : nullptr;
  }
  bool waitForRoute(const QString& route) {
    return waitUntil([&] { return page() && page()->objectName() == "page:" + route; });
  }
  static QQuickItem* findVisual(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
      if (QQuickItem* found = findVisual(child, name)) return found;
    }
    return nullptr;
  }
  // Anywhere in the window, popups and delegates included.
  QQuickItem* item(const QString& name) const {
    QQuickItem* top = window->contentItem();
    while (top->parentItem()) top = top->parentItem();
    QQuickItem* found = findVisual(top, name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  QString text(const QString& name) const { return item(name)->property("text").toString(); }
  // The visible texts of the list's rows, top to bottom: name and creation label.
  QStringList rowTexts() {
    QStringList texts;
    for (int i = 0; i < state()->patients()->count(); ++i) {
      QQuickItem* row = item(QStringLiteral("patientRow:%1").arg(i));
      if (!row) break;
      texts.append(findVisual(row, "patientName")->property("text").toString());
    }
    return texts;
  }
  void click(const QString& name) { QMetaObject::invokeMethod(item(name), "clicked"); }
  void type(const QString& name, const QString& value) {
    QQuickItem* field = item(name);
    field->setProperty("text", value);
    QMetaObject::invokeMethod(field, "textEdited");
  }
  // A dialog of the home screen, also while another page covers it.
  QObject* popup(const QString& name) const {
    QObject* found = home ? home->findChild<QObject*>(name) : nullptr;
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  bool popupOpen(const QString& name) const {
    QObject* found = popup(name);
    return found && found->property("opened").toBool();
  }
  // Clicks `button` and waits until the dialog it opens has opened.
  bool clickToOpen(const QString& button, const QString& dialog) {
    click(button);
    return waitUntil([&] { return popupOpen(dialog); });
  }
  QString messageText() const {
    return findVisual(page(), "messageBar")->isVisible()
               ? findVisual(page(), "messageText")->property("text").toString()
               : QString();
  }

  HostedDevstack devstack;
  ManualClock clock{QDateTime::currentDateTime()};
  HostedAccount account{devstack, clock, QStringLiteral("praxis@hno.example")};
  TempFolder folder;
  QString appData = folder.bindVariable("APPDATA", "roaming");
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "de");
  LocalDataOwners localData;
  AuthService auth{account.client, account.store, localData};
  Navigator navigator;
  ScreenServices services{navigator, *language};
  const bool checksInstallers_;
  TestNotices notices{clock, account, preferences, folder.path(), checksInstallers_};
  RecordingProgramStarter& programs = notices.programs;
  RecordingLinkOpener& links = notices.links;
  PatientWiring patients{navigator,     *language, auth,  account.client,
                         account.store, localData, clock, notices.services()};
  // The login screen, where a sign-out leads.
  SecretClipboard clipboard{clock};
  SignInServices signIn{navigator, auth,    account.store, *language, clock,
                        clipboard, nullptr, services,      {}};
  const bool factoriesAdded = [this] {
    services.addStateFactories(patients.screenStates());
    services.addStateFactories(signInScreenStates(signIn));
    return true;
  }();
  QList<QQmlError> qmlWarnings;
  QQmlEngine engine;
  const QMetaObject::Connection warningsCaught =
      QObject::connect(&engine, &QQmlEngine::warnings,
                       [this](const QList<QQmlError>& warnings) { qmlWarnings += warnings; });
  QmlTranslations translations{engine, *language};
  std::unique_ptr<QQuickWindow> window;
  QPointer<QQuickItem> home;
};

}  // namespace tirva::test
