#pragma once

#include "app/platform/json.h"

#include <QString>

#include <variant>

namespace tirva {

// The patient as the exports need it, taken from the decrypted patient identifier.
struct ExportPatientIdentity {
  QString lastName;
  QString firstName;
  QString dateOfBirth;
  QString patientId;

  // Names the fields only: the values are patient data.
  QString toString() const;
  bool operator==(const ExportPatientIdentity&) const = default;
};

size_t qHash(const ExportPatientIdentity& identity, size_t seed = 0);

// Why a decrypted identifier gives no identity: fewer than four "|" parts, or an empty part.
enum class ExportIdentityProblem { invalidIdentifier, incompleteData };

// The identity of a decrypted identifier "last name | first name | date of birth | patient
// id": the parts trimmed, the last three from the end, every leading part joined with " | "
// as the last name. `partCount` gets the number of parts.
std::variant<ExportPatientIdentity, ExportIdentityProblem> parseExportPatientIdentity(
    const QString& identifier, qsizetype* partCount = nullptr);

// The settings a strategy reads: a copy of the format settings with "lastname", "firstname"
// and "dateOfBirth" of the patient, each only when set (replacing a stored one).
Json exportStrategySettings(const Json& formatSettings, const ExportPatientIdentity& identity);

}  // namespace tirva
