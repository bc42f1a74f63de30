#pragma once

#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/connectors/fhir/fhir_secrets.h"
#include "app/core/app_strings.h"
#include "devstack/practice/fhir_service.h"

#include "tests/integrations/integration_fixture.h"

namespace tirva::test {

inline const QString kFhirApiKey = QStringLiteral("fhir-key-praxis-31");
inline const QString kKontext = QStringLiteral("K-77");

// The FHIR card on the practice system's stand-in, with the user's categories given here.
class FhirFixture : public IntegrationFixture {
public:  // the case tables arrange their cases on the fixture
  FhirFixture() : IntegrationFixture(QDateTime(QDate(2026, 2, 3), QTime(9, 0))) {
    categories = {
        userCategory("findings", "Befund", 2), userCategory("history", "Anamnese", 1),
        userCategory("icd", "ICD", 3),         userCategory("transcript", "Transkript", 0),
        userCategory("ebmleistung", "EBM", 4), userCategory("therapy", "Therapie", 5, false)};
  }

  void storeKey() { runTask(FhirSecrets::saveApiKey(secrets, kFhirApiKey)); }
  // As a link of the practice system leaves it: its address is the saved one.
  void receiveContext() {
    runTask(FhirSecrets::saveTrustedHost(secrets, service.baseAddress()));
    contexts.put({kKontext, service.baseAddress(), {}, clock.now()}, QStringLiteral("4711"));
  }
  void seedPatient() {
    service.addPatient(T2medCanonical::contextSystem() + QLatin1Char('|') + kKontext,
                       Json{{"resourceType", "Patient"},
                            {"id", "p-31"},
                            {"name", {{{"family", "Family"}, {"given", {"Given"}}}}},
                            {"birthDate", "1980-01-01"}});
  }

  devstack::FhirService service{clock, kFhirApiKey};
  const AppStrings en{QStringLiteral("en")};
};

}  // namespace tirva::test
