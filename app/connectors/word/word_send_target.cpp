/*
 * Splits a patient label at "|" into last name, first name and an optional date of birth, giving
 * nothing when fewer than two non-empty parts remain.
 */
#include "app/connectors/word/word_com_client.h"
#include "app/patients/patient_name_key.h"

#include <QRegularExpression>

namespace tirva {

std::optional<WordSendTarget> WordSendTarget::fromPatientLabel(const QString& label) {
  QStringList parts = patientNameKey(label).split(u'|');
  for (QString& part : parts) part = part.trimmed();
  parts.removeAll(QString());
  if (parts.size() < 2) return std::nullopt;
  static const QRegularExpression date(QStringLiteral("^[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4}$"));
  qsizetype dateIndex = -1;
  for (qsizetype i = 0; i < parts.size() && dateIndex < 0; ++i) {
    if (date.match(parts[i]).hasMatch()) dateIndex = i;
  }
  if (dateIndex < 2) return WordSendTarget{parts[0], parts[1], std::nullopt};
  // The parts a, b, c, 1.2.1990 have the date at index 3 and give "a | b", "c" and the date.
  return WordSendTarget{parts.mid(0, dateIndex - 1).join(QStringLiteral(" | ")),
                        parts[dateIndex - 1], parts[dateIndex]};
}

}  // namespace tirva
