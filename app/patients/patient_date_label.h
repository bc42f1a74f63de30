#pragma once

#include "app/core/app_strings.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tirva {

// When a patient was created, as the list shows it: "HH:mm" on `today`, the text of
// "patients.yesterday" on the calendar day before, otherwise "dd.MM.yyyy". `time` and `today`
// are local.
QString formatPatientDateLabel(const AppStrings& strings, const QDateTime& time,
                               const QDate& today);

// A timestamp as the hosted database writes it ("2026-01-15T09:00:00.123456+00:00"), in local
// time; none for a text that is not one.
std::optional<QDateTime> parseDatabaseTime(const QString& text);

}  // namespace tirva
