/*
 * Finds a birth date in a patient identifier and turns such a date into whole years. Text that
 * doesn't fit gives none at every step, so the caller needs only one fallback.
 */
#include "app/consultation/screen/patient_age.h"

#include "app/patients/patient_name_key.h"

#include <QStringList>

namespace tirva {

namespace {

std::optional<QString> thirdPartWithDot(const QString& key, const QString& separator) {
  const QStringList parts = key.split(separator);
  if (parts.size() < 3) return std::nullopt;
  const QString part = parts.at(2).trimmed();
  if (!part.contains(u'.')) return std::nullopt;
  return part;
}

}  // namespace

std::optional<QString> extractBirthDate(const QString& identifier) {
  const QString key = patientNameKey(identifier).toLower();
  // The spaced separator goes first. "Muster|Anna|3.5.1980" has no " | ", so it stays one part,
  // fails the count of three and is split at "|" below.
  if (std::optional<QString> date = thirdPartWithDot(key, QStringLiteral(" | "))) return date;
  return thirdPartWithDot(key, QStringLiteral("|"));
}

std::optional<int> ageFromBirthDate(const QString& date, const QDate& today) {
  const QStringList parts = date.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  bool dayOk = false;
  bool monthOk = false;
  bool yearOk = false;
  const int day = parts.at(0).toInt(&dayOk);
  const int month = parts.at(1).toInt(&monthOk);
  const int year = parts.at(2).toInt(&yearOk);
  if (!dayOk || !monthOk || !yearOk) return std::nullopt;
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900) return std::nullopt;
  if (year > today.year()) return std::nullopt;
  int age = today.year() - year;
  // Takes a year off before this year's birthday: born 20.9.1980, on 5.3.2024 the difference is 44
  // and the age 43.
  if (today.month() < month || (today.month() == month && today.day() < day)) --age;
  if (age < 1 || age > 149) return std::nullopt;
  return age;
}

}  // namespace tirva
