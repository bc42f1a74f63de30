#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir_export_status.h"
#include "app/connectors/t2med_context.h"
#include "app/core/language_state.h"
#include "app/integrations/api_integration_services.h"
#include "app/platform/manual_clock.h"
#include "app/platform/preferences_store.h"
#include "app/platform/secure_store.h"

#include "tests/recording/screen_doubles.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva::test {

// What the API-integration screen's states work with, on the screen's route: preferences in a
// temporary file, the secure store in memory, the clock at `start`, the registry tool answering
// "registered" (counted), the import watcher's reloads and the backups counted, and the user's
// categories as the test sets them.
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
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  OneRouteNavigation navigation;
  RecordedToasts toasts;
  T2medContextStore contexts{clock};
  FhirExportStatusNotifier fhirStatus{clock};
  CategoryList categories;
  int registrations = 0;
  int watcherReloads = 0;
  int backups = 0;
  ApiIntegrationDependencies deps{
      navigation,
      *language,
      toasts,
      clock,
      preferences,
      secrets,
      contexts,
      fhirStatus,
      [this]() -> QCoro::Task<UrlProtocolStatus> {
        ++registrations;
        co_return UrlProtocolStatus{true, QStringLiteral("\"app\" \"%1\""), std::nullopt};
      },
      []() -> QCoro::Task<UrlProtocolStatus> {
        co_return UrlProtocolStatus{false, std::nullopt, std::nullopt};
      },
      [this]() -> QCoro::Task<> {
        ++watcherReloads;
        co_return;
      },
      [this] { ++backups; },
      [this]() -> QCoro::Task<CategoryList> { co_return categories; }};
};

}  // namespace tirva::test
