/*
 * Turns stored timestamps into local times and local times into short list labels, in German
 * format whatever the system's locale.
 */
#include "app/patients/patient_date_label.h"

#include <QLocale>
#include <QRegularExpression>

namespace tirva {

QString formatPatientDateLabel(const AppStrings& strings, const QDateTime& time,
                               const QDate& today) {
  const QLocale german(QLocale::German, QLocale::Germany);
  const QDate day = time.date();
  if (day == today) return german.toString(time, QStringLiteral("HH:mm"));
  // Calendar days count, not hours: 23:59 seen at 00:01 is already yesterday. A future day falls
  // through to the full date.
  if (day == today.addDays(-1)) return strings.tr(QStringLiteral("patients.yesterday"));
  return german.toString(time, QStringLiteral("dd.MM.yyyy"));
}

std::optional<QDateTime> parseDatabaseTime(const QString& text) {
  // Qt reads at most milliseconds: digits beyond them are cut off first.
  static const QRegularExpression extraDigits(QStringLiteral(R"((\.\d{3})\d+)"));
  QString trimmed = text.trimmed();
  // Cuts without rounding: ".123987" becomes ".123".
  trimmed.replace(extraDigits, QStringLiteral("\\1"));
  const QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (!time.isValid()) return std::nullopt;
  return time.toLocalTime();
}

}  // namespace tirva
