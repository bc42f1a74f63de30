#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace tirva {

// The parameters a consultation screen is opened with, fixed for its life.
struct ConsultationParameters {
  QString patientId;    // empty: the screen creates the row itself
  QString patientName;  // the identifier ciphertext ("patientnumber"), or empty
  // The identifier in clear as the practice system showed it; only when opened by an import.
  std::optional<QString> initialRawPatientIdentifier;
  std::optional<qint64> emrWindowHandle;
  // Opened by the doctor's own global hotkey, so the screen may start recording by itself;
  // imports of other programs (GDT files, launch links) open it with false.
  bool fromHotkey = false;
  std::optional<QString> insuranceType;

  // From the arguments of "/conversation" (a map with the names above).
  static ConsultationParameters fromRouteArguments(const QVariant& arguments);
};

}  // namespace tirva
