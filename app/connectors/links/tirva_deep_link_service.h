#pragma once

#include "app/config/api_integration_configuration.h"
#include "app/connectors/fhir/fhir_client.h"
#include "app/connectors/links/deep_link.h"
#include "app/patients/patient_import_result.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class PreferencesStore;
class ScreenContext;
class SecureStore;
class T2medContextStore;

// Opens the patient of one identifier ("Family | Given | DD.MM.YYYY | id") through a patient
// import of its own.
using DeepLinkImport = std::function<QCoro::Task<PatientImportResult>(QString identifier)>;

struct DeepLinkServices {
  Clock& clock;
  SecureStore& secrets;
  PreferencesStore& preferences;  // the saved casefile-system connection
  T2medContextStore& contexts;
  ScreenContext& screen;
  std::function<DeepLinkImport()> makeImport;  // a new import for every link
};

// Handles one "tirva://" link: completes or fetches the patient's identity, opens the patient
// and, for a FHIR link, keeps the context for the later export. Every failure ends in one error
// toast under the title of the practice system the link came from. Log lines name no patient.
class TirvaDeepLinkService {
public:
  static constexpr int kErrorToastMs = 6000;

  explicit TirvaDeepLinkService(DeepLinkServices services);

  // Never throws.
  QCoro::Task<> process(QString link);
  // Tells the user that a link was refused before it was read, with the text of `reasonKey`.
  static void showRefusal(ScreenContext& screen, const QString& reasonKey);

private:
  QCoro::Task<> handleDuria(DuriaDeepLinkParams params);
  QCoro::Task<> handleFhir(T2medContext context);
  void showError(const QString& key, const QString& detail, ApiProvider provider);

  DeepLinkServices services_;
  FhirClient fhir_;
  DeepLinkImport import_;
};

// The identifier part of a casefile-system birth date: "1980-05-04" and "04051980" become
// "04.05.1980", any other text stays as written.
QString duriaIdentifierBirthDate(const QString& birthDate);
// The identifier of a FHIR Patient resource, empty unless family, given names, a three-part
// birth date and the id are all there.
QString fhirPatientIdentifier(const Json& patient);

}  // namespace tirva
