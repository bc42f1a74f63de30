#pragma once

#include "app/core/value_record.h"
#include "app/platform/desktop/desktop.h"

#include <QString>

#include <optional>

namespace tirva {

// The patient as read from the practice system, or why it could not be read.
struct EMRInfo {
  QString patientName;                  // empty when not valid
  std::optional<QString> patientEmail;  // only the browser path of the hotkey fills it
  QString insuranceType;                // "GKV" or "Privat"; empty when not valid
  WindowHandle windowHandle = 0;        // 0 when not valid or read from a browser record
  bool isValid = false;
  QString errorMessage;  // only when not valid

  static EMRInfo invalid(QString errorMessage);

  auto fields() const {
    return std::tuple(field(u"patientName", patientName), field(u"patientEmail", patientEmail),
                      field(u"insuranceType", insuranceType), field(u"windowHandle", windowHandle),
                      field(u"isValid", isValid), field(u"errorMessage", errorMessage));
  }
  friend size_t qHash(const EMRInfo& record, size_t seed = 0) { return recordHash(record, seed); }
  bool operator==(const EMRInfo&) const = default;
  // "EMRInfo(invalid: <error>)" or "EMRInfo(patientName: ..., ...)". Carries the name: never
  // for a log line.
  QString toString() const;
};

}  // namespace tirva
