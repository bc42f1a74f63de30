#pragma once

#include "app/core/app_strings.h"

#include <QString>

namespace tirva {

// Minutes after a send until the patient is deleted, when nothing usable is given.
inline constexpr qint64 kDefaultExpiryMinutes = 5;

// The minutes a typed text stands for: a whole number above 0, else the default (empty text,
// other characters, a number beyond 64 bits, 0 or less).
qint64 expiryMinutesFromText(const QString& text);

// The explanation under the minutes field, in minutes below an hour, in hours below a day and
// in days from there on; a fraction is written with one decimal and a point ("1.5").
QString patientExpiryLabel(const AppStrings& strings, qint64 minutes);

}  // namespace tirva
