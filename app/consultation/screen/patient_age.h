#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace tirva {

// The birth date inside a patient identifier: the third part of its name key ("Last | First |
// d.m.yyyy | ...", or "|"-separated) when that part holds a ".". None otherwise.
std::optional<QString> extractBirthDate(const QString& identifier);

// Whole years from a "d.m.yyyy" date to `today`, only between 1 and 149; none for a text that
// is no such date (day 1 to 31, month 1 to 12, year from 1900, not after today's year).
std::optional<int> ageFromBirthDate(const QString& date, const QDate& today);

}  // namespace tirva
