#include "app/patients/patient_import_result.h"

#include "app/core/value_text.h"

#include <QHashFunctions>

namespace tirva {

PatientImportResult PatientImportResult::succeeded(std::optional<QString> patientId) {
  return {true, std::move(patientId), std::nullopt};
}

PatientImportResult PatientImportResult::failed(QString message, std::optional<QString> patientId) {
  return {false, std::move(patientId), std::move(message)};
}

QString PatientImportResult::toString() const {
  return ValueText(QStringLiteral("PatientImportResult"))
      .field(u"success", success)
      .field(u"patientId", patientId)
      .field(u"errorMessage", errorMessage)
      .str();
}

size_t qHash(const PatientImportResult& result, size_t seed) {
  return qHashMulti(seed, result.success, result.patientId.value_or(QString()),
                    result.patientId.has_value(), result.errorMessage.value_or(QString()),
                    result.errorMessage.has_value());
}

}  // namespace tirva
