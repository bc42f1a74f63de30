/*
 * Converts the loosely typed route arguments into typed parameters; missing entries become empty,
 * none or false instead of an error.
 */
#include "app/consultation/screen/consultation_parameters.h"

#include <QVariantMap>

namespace tirva {

namespace {

std::optional<QString> optionalText(const QVariantMap& map, const QString& key) {
  const QVariant value = map.value(key);
  // A missing or null entry gives none, whereas an empty string counts as a given value and is
  // kept.
  if (!value.isValid() || value.isNull()) return std::nullopt;
  return value.toString();
}

}  // namespace

ConsultationParameters ConsultationParameters::fromRouteArguments(const QVariant& arguments) {
  const QVariantMap map = arguments.toMap();
  ConsultationParameters parameters;
  parameters.patientId = map.value(QStringLiteral("patientId")).toString();
  parameters.patientName = map.value(QStringLiteral("patientName")).toString();
  parameters.initialRawPatientIdentifier =
      optionalText(map, QStringLiteral("initialRawPatientIdentifier"));
  const QVariant handle = map.value(QStringLiteral("emrWindowHandle"));
  bool isNumber = false;
  const qint64 number = handle.toLongLong(&isNumber);
  // A handle passed as text such as "1234" is converted too, while "abc" clears isNumber and
  // leaves the handle unset.
  if (handle.isValid() && !handle.isNull() && isNumber) parameters.emrWindowHandle = number;
  parameters.fromHotkey = map.value(QStringLiteral("fromHotkey")).toBool();
  parameters.insuranceType = optionalText(map, QStringLiteral("insuranceType"));
  return parameters;
}

}  // namespace tirva
