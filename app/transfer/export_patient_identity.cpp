#include "app/transfer/export_patient_identity.h"

#include <QHash>

namespace tirva {

QString ExportPatientIdentity::toString() const {
  return QStringLiteral(
      "ExportPatientIdentity(lastName: [redacted], firstName: [redacted], "
      "dateOfBirth: [redacted], patientId: [redacted])");
}

size_t qHash(const ExportPatientIdentity& identity, size_t seed) {
  return qHashMulti(seed, identity.lastName, identity.firstName, identity.dateOfBirth,
                    identity.patientId);
}

Json exportStrategySettings(const Json& formatSettings, const ExportPatientIdentity& identity) {
  Json settings = formatSettings.is_object() ? formatSettings : Json::object();
  const std::pair<const char*, const QString&> patientKeys[] = {
      {"lastname", identity.lastName},
      {"firstname", identity.firstName},
      {"dateOfBirth", identity.dateOfBirth}};
  for (const auto& [key, value] : patientKeys) {
    if (!value.isEmpty()) settings[key] = value;
  }
  return settings;
}

}  // namespace tirva
