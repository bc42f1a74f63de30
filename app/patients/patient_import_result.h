#pragma once

#include <QString>

#include <optional>

namespace tirva {

// The outcome of one patient import: success with the id of the existing patient (none for a
// patient the consultation screen will create), or failure with a message and the patient id
// found so far.
struct PatientImportResult {
  bool success = false;
  std::optional<QString> patientId;
  std::optional<QString> errorMessage;

  static PatientImportResult succeeded(std::optional<QString> patientId);
  static PatientImportResult failed(QString message, std::optional<QString> patientId = {});

  bool operator==(const PatientImportResult&) const = default;
  QString toString() const;
};
size_t qHash(const PatientImportResult& result, size_t seed = 0);

}  // namespace tirva
