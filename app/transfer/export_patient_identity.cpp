/*
 * Turns a patient identifier into named parts, tells whether an identifier can be exported at all,
 * and lays the patient's name and date of birth over the format settings. The patient id is not
 * put into those settings.
 */
#include "app/transfer/export_patient_identity.h"

#include <QHash>
#include <QStringList>

namespace tirva {

std::variant<ExportPatientIdentity, ExportIdentityProblem> parseExportPatientIdentity(
    const QString& identifier, qsizetype* partCount) {
  // Empty parts are kept: "A||C|7" has four parts and ends as incompleteData, not as
  // invalidIdentifier.
  QStringList parts = identifier.split(u'|');
  for (QString& part : parts) part = part.trimmed();
  if (partCount) *partCount = parts.size();
  if (parts.size() < 4) return ExportIdentityProblem::invalidIdentifier;
  ExportPatientIdentity identity;
  // Taken from the end, because only the last name may contain "|": "A | B | C | D | 7" gives id
  // "7", date of birth "D", first name "C" and last name "A | B".
  identity.patientId = parts.takeLast();
  identity.dateOfBirth = parts.takeLast();
  identity.firstName = parts.takeLast();
  identity.lastName = parts.join(QStringLiteral(" | "));
  const bool complete = !identity.patientId.isEmpty() && !identity.dateOfBirth.isEmpty() &&
                        !identity.firstName.isEmpty() && !identity.lastName.isEmpty();
  if (!complete) return ExportIdentityProblem::incompleteData;
  return identity;
}

bool lacksExportPatientNumber(const QString& identifier) {
  if (identifier.trimmed().isEmpty()) return false;
  const auto parsed = parseExportPatientIdentity(identifier);
  const auto* problem = std::get_if<ExportIdentityProblem>(&parsed);
  // An identifier with enough parts but an empty one is a different problem and answers false.
  return problem && *problem == ExportIdentityProblem::invalidIdentifier;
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
