/*
 * Builds the record of a failed reading and the text form of either kind of record. invalid()
 * leaves isValid and the other fields at their defaults, so toString() prints just the error.
 */
#include "app/detection/emr_info.h"

#include <QHashFunctions>

namespace tirva {

EMRInfo EMRInfo::invalid(QString errorMessage) {
  EMRInfo info;
  info.errorMessage = std::move(errorMessage);
  return info;
}

QString EMRInfo::toString() const {
  if (!isValid) return QStringLiteral("EMRInfo(invalid: ") + errorMessage + u')';
  return QStringLiteral(
             "EMRInfo(patientName: %1, patientEmail: %2, insuranceType: %3, "
             "windowHandle: %4)")
      .arg(patientName, patientEmail.value_or(QStringLiteral("null")), insuranceType)
      .arg(windowHandle);
}

}  // namespace tirva
