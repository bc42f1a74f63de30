#pragma once

#include "app/core/value_record.h"
#include "app/platform/base/json.h"

#include <QString>

#include <variant>

namespace tirva {

// The patient as the exports need it, taken from the decrypted patient identifier.
struct ExportPatientIdentity {
  QString lastName;
  QString firstName;
  QString dateOfBirth;
  QString patientId;

  auto fields() const {
    return std::tuple(field(u"lastName", lastName, printRedacted),
                      field(u"firstName", firstName, printRedacted),
                      field(u"dateOfBirth", dateOfBirth, printRedacted),
                      field(u"patientId", patientId, printRedacted));
  }
  friend size_t qHash(const ExportPatientIdentity& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  // Names the fields only: the values are patient data.
  QString toString() const { return recordText(u"ExportPatientIdentity", *this); }
  bool operator==(const ExportPatientIdentity&) const = default;
};

// Why a decrypted identifier gives no identity: fewer than four "|" parts, or an empty part.
enum class ExportIdentityProblem { invalidIdentifier, incompleteData };

// The identity of a decrypted identifier "last name | first name | date of birth | patient
// id": the parts trimmed, the last three from the end, every leading part joined with " | "
// as the last name. `partCount` gets the number of parts.
std::variant<ExportPatientIdentity, ExportIdentityProblem> parseExportPatientIdentity(
    const QString& identifier, qsizetype* partCount = nullptr);

// A patient added by hand or read from a window title has no patient number: its identifier
// has fewer than four parts, so no export can take it. An empty identifier (a name not known
// yet) lacks nothing.
bool lacksExportPatientNumber(const QString& identifier);

// The line under "export.invalidPatient" in a file-transfer mode, also shown before the send:
// where a patient with a patient number comes from.
inline constexpr char kPatientNumberHintKey[] = "export.patientNumberHint";

// The settings a strategy reads: a copy of the format settings with "lastname", "firstname"
// and "dateOfBirth" of the patient, each only when set (replacing a stored one).
Json exportStrategySettings(const Json& formatSettings, const ExportPatientIdentity& identity);

}  // namespace tirva
