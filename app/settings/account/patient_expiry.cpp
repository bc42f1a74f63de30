/*
 * Turns typed expiry text into minutes, and minutes into the translated explanation, choosing the
 * unit by size: 59 is given in minutes, 60 as 1 in hours, 1440 as 1 in days.
 */
#include "app/settings/account/patient_expiry.h"

namespace tirva {

namespace {

constexpr qint64 kMinutesPerHour = 60;
constexpr qint64 kMinutesPerDay = 1440;

// A whole amount as an integer, anything else rounded to one decimal ("24.0" for 23.98).
QString amountText(qint64 minutes, qint64 unit) {
  // Exact multiples avoid the decimal: 120 minutes over 60 gives "2", while 90 leaves a remainder
  // of 30 and becomes "1.5".
  if (minutes % unit == 0) return QString::number(minutes / unit);
  return QString::number(static_cast<double>(minutes) / static_cast<double>(unit), 'f', 1);
}

}  // namespace

qint64 expiryMinutesFromText(const QString& text) {
  bool ok = false;
  const qint64 minutes = text.toLongLong(&ok, 10);
  // ok is false for an overflow as well as for letters, so "0", "-3" and "abc" all end at the
  // default.
  return ok && minutes > 0 ? minutes : kDefaultExpiryMinutes;
}

QString patientExpiryLabel(const AppStrings& strings, qint64 minutes) {
  if (minutes < kMinutesPerHour) {
    return translateWithParams(strings, QStringLiteral("settings.expiration.minutesLabel"),
                               {{QStringLiteral("value"), QString::number(minutes)}});
  }
  if (minutes < kMinutesPerDay) {
    return translateWithParams(strings, QStringLiteral("settings.expiration.hoursLabel"),
                               {{QStringLiteral("value"), amountText(minutes, kMinutesPerHour)}});
  }
  return translateWithParams(strings, QStringLiteral("settings.expiration.daysLabel"),
                             {{QStringLiteral("value"), amountText(minutes, kMinutesPerDay)}});
}

}  // namespace tirva
