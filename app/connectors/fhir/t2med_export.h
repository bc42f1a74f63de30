#pragma once

#include "app/connectors/fhir/fhir_bundle_builder.h"
#include "app/transfer/export_result.h"

#include <qcoro/qcorotask.h>

namespace tirva {

class Clock;
class FhirClient;
class FhirExportStatusNotifier;
class SecureStore;
class T2medContextStore;
struct PatientFormData;

// What the FHIR export works with: process-wide store and notifier, the secrets, the clock.
struct T2medExportServices {
  SecureStore& secrets;
  T2medContextStore& contexts;
  FhirClient& client;
  FhirExportStatusNotifier& status;
  Clock& clock;
};

struct T2medExportOptions {
  QString ebmKuerzel;
  QString privatKuerzel;
  IcdDescriptionMode icdDescriptionMode = IcdDescriptionMode::both;
  bool treatWarningAsError = true;
};

// The FHIR branch of the API send: checks the API key and the patient's context, builds the
// bundle, posts it. Never throws; every failure is also recorded in the status notifier.
QCoro::Task<ExportResult> exportToT2med(T2medExportServices services, PatientFormData form,
                                        QString patientNumber, T2medExportOptions options);

}  // namespace tirva
