#pragma once

#include "app/core/value_record.h"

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
  auto fields() const {
    return std::tuple(field(u"success", success), field(u"patientId", patientId),
                      field(u"errorMessage", errorMessage));
  }
  friend size_t qHash(const PatientImportResult& record, size_t seed = 0) {
    return recordHash(record, seed);
  }
  QString toString() const { return recordText(u"PatientImportResult", *this); }
};

}  // namespace tirva
