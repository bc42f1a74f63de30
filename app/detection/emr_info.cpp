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

size_t qHash(const EMRInfo& info, size_t seed) {
  return qHashMulti(seed, info.patientName, info.patientEmail.has_value(),
                    info.patientEmail.value_or(QString()), info.insuranceType, info.windowHandle,
                    info.isValid, info.errorMessage);
}

}  // namespace tirva
