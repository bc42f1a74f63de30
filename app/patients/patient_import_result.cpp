/*
 * Builds both outcomes of an import so that an error message is present exactly when the import
 * did not succeed.
 */
#include "app/patients/patient_import_result.h"

#include <QHashFunctions>

namespace tirva {

PatientImportResult PatientImportResult::succeeded(std::optional<QString> patientId) {
  return {true, std::move(patientId), std::nullopt};
}

PatientImportResult PatientImportResult::failed(QString message, std::optional<QString> patientId) {
  return {false, std::move(patientId), std::move(message)};
}

}  // namespace tirva
