#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir/fhir_export_status.h"
#include "app/connectors/fhir/t2med_context.h"
#include "app/core/language_state.h"
#include "app/integrations/api_integration_services.h"
#include "app/platform/base/manual_clock.h"
#include "app/platform/storage/preferences_store.h"
#include "app/platform/storage/secure_store.h"

#include "tests/recording/screen_doubles.h"
#include "tests/support/held_calls.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva::test {

// The secure store as the states see it: the fixture's memory store, whose calls a test can
// hold open.
class HeldSecureStore final : public SecureStore {
public:
  explicit HeldSecureStore(SecureStore& inner) : inner_(inner) {}

  QCoro::Task<std::optional<QString>> read(QString key) override {
    co_await held.pass();
    co_return co_await inner_.read(std::move(key));
  }
  QCoro::Task<> write(QString key, QString value) override {
    co_await held.pass();
    co_await inner_.write(std::move(key), std::move(value));
  }
  QCoro::Task<> remove(QString key) override {
    co_await held.pass();
    co_await inner_.remove(std::move(key));
  }

  HeldCalls held;

private:
  SecureStore& inner_;
};

// One of the user's documentation categories.
inline CategoryConfiguration userCategory(const char* key, const char* name, qint64 order,
                                          bool enabled = true) {
  CategoryConfiguration category;
  category.categoryKey = QString::fromLatin1(key);
  category.displayName = QString::fromLatin1(name);
  category.displayOrder = order;
  category.enabled = enabled;
  return category;
}

// What the API-integration screen's states work with, on the screen's route: preferences in a
// temporary file, the secure store in memory, the clock at `start`, the registry tool answering
// "registered" (counted), the registry check answering "not registered" (a test can hold it
// open), the import watcher's reloads and the backups counted, and the user's categories as the
// test sets them.
class IntegrationFixture : public testing::Test {
public:  // the case tables arrange their cases on the fixture
  explicit IntegrationFixture(const QDateTime& start) : clock(start) {
    navigation.route = Route{QStringLiteral("/api-integrations/configuration"), {}, 1};
  }

  std::optional<ApiIntegrationConfiguration> stored() {
    return runTask(ApiIntegrationConfiguration::load(preferences));
  }

  TempFolder folder;
  ManualClock clock;
  MemorySecureStore secrets;
  HeldSecureStore heldSecrets{secrets};
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  OneRouteNavigation navigation;
  RecordedToasts toasts;
  T2medContextStore contexts{clock};
  FhirExportStatusNotifier fhirStatus{clock};
  CategoryList categories;
  int registrations = 0;
  HeldCalls protocolChecks;
  int watcherReloads = 0;
  int backups = 0;
  // Runs when a backup is scheduled, right after a configuration write.
  std::function<void()> onBackup;
  ApiIntegrationDependencies deps{
      navigation,
      *language,
      toasts,
      clock,
      preferences,
      heldSecrets,
      contexts,
      fhirStatus,
      [this]() -> QCoro::Task<UrlProtocolStatus> {
        ++registrations;
        co_return UrlProtocolStatus{true, QStringLiteral("\"app\" \"%1\""), std::nullopt};
      },
      [this]() -> QCoro::Task<UrlProtocolStatus> {
        co_await protocolChecks.pass();
        co_return UrlProtocolStatus{false, std::nullopt, std::nullopt};
      },
      [this]() -> QCoro::Task<> {
        ++watcherReloads;
        co_return;
      },
      [this] {
        ++backups;
        if (onBackup) onBackup();
      },
      [this]() -> QCoro::Task<CategoryList> { co_return categories; }};
};

}  // namespace tirva::test
