#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir_bundle_builder.h"
#include "app/connectors/fhir_export_status.h"
#include "app/connectors/fhir_secrets.h"
#include "app/connectors/t2med_context.h"
#include "app/core/app_strings.h"
#include "app/core/language_state.h"
#include "app/integrations/api_integration_services.h"
#include "app/platform/manual_clock.h"
#include "app/platform/preferences_store.h"
#include "app/platform/secure_store.h"
#include "devstack/practice/fhir_service.h"

#include "tests/recording/screen_doubles.h"
#include "tests/support/qt_printers.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace tirva::test {

inline const QString kFhirApiKey = QStringLiteral("fhir-key-praxis-31");
inline const QString kKontext = QStringLiteral("K-77");

inline CategoryConfiguration fhirTestCategory(const char* key, const char* name, qint64 order,
                                              bool enabled = true) {
  CategoryConfiguration category;
  category.categoryKey = QString::fromLatin1(key);
  category.displayName = QString::fromLatin1(name);
  category.displayOrder = order;
  category.enabled = enabled;
  return category;
}

// The FHIR card on the practice system's stand-in, with the user's categories given here and
// the registry tool answering "registered".
class FhirFixture : public testing::Test {
public:  // the case tables arrange their cases on the fixture
  FhirFixture() {
    navigation.route = Route{QStringLiteral("/api-integrations/configuration"), {}, 1};
  }

  void storeKey() { runTask(FhirSecrets::saveApiKey(secrets, kFhirApiKey)); }
  void receiveContext() {
    contexts.put({kKontext, service.baseAddress(), {}, clock.now()}, QStringLiteral("4711"));
  }
  void seedPatient() {
    service.addPatient(T2medCanonical::contextSystem() + QLatin1Char('|') + kKontext,
                       Json{{"resourceType", "Patient"},
                            {"name", {{{"family", "Family"}, {"given", {"Given"}}}}},
                            {"birthDate", "1980-01-01"}});
  }
  std::optional<ApiIntegrationConfiguration> stored() {
    return runTask(ApiIntegrationConfiguration::load(preferences));
  }

  TempFolder folder;
  ManualClock clock{QDateTime(QDate(2026, 2, 3), QTime(9, 0))};
  MemorySecureStore secrets;
  SettingsPreferencesStore preferences{folder.filePath(QStringLiteral("preferences.ini"))};
  std::unique_ptr<LanguageState> language = LanguageState::create(preferences, "en");
  OneRouteNavigation navigation;
  RecordedToasts toasts;
  T2medContextStore contexts{clock};
  FhirExportStatusNotifier fhirStatus{clock};
  devstack::FhirService service{clock, kFhirApiKey};
  CategoryList categories{
      fhirTestCategory("findings", "Befund", 2), fhirTestCategory("history", "Anamnese", 1),
      fhirTestCategory("icd", "ICD", 3),         fhirTestCategory("transcript", "Transkript", 0),
      fhirTestCategory("ebmleistung", "EBM", 4), fhirTestCategory("therapy", "Therapie", 5, false)};
  const AppStrings en{QStringLiteral("en")};
  int registrations = 0;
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
      []() -> QCoro::Task<> { co_return; },
      [] {},
      [this]() -> QCoro::Task<CategoryList> { co_return categories; }};
};

}  // namespace tirva::test
