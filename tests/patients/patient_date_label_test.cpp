/*
 * Checks the short date label of a patient, which depends on the creation time, a given "today"
 * and the language, and the reading of database timestamps into local time. Passing in today keeps
 * the label tests independent of the real date.
 */
#include "app/patients/patient_date_label.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// No zone is given, so Qt takes the value as local time.
QDateTime local(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(PatientDateLabelTest, TodayShowsTheTimeYesterdayItsNameAndOlderDaysTheDate) {
  const AppStrings german(QStringLiteral("de"));
  struct Case {
    QDateTime created;
    QDate today;
    QString label;
  };
  // The calendar day decides, not the hours passed: 23:59 on the 14th is "Gestern" from midnight
  // on. The rows also cross a year's end and a leap day, and a future day gets its plain date.
  const QList<Case> cases = {
      {local(2026, 1, 15, 0, 10), QDate(2026, 1, 15), "00:10"},
      {local(2026, 1, 15, 23, 59), QDate(2026, 1, 15), "23:59"},
      {local(2026, 1, 14, 23, 59), QDate(2026, 1, 15), "Gestern"},
      {local(2025, 12, 31, 12, 0), QDate(2026, 1, 1), "Gestern"},
      {local(2024, 2, 29, 8, 0), QDate(2024, 3, 1), "Gestern"},
      {local(2026, 1, 13, 23, 59), QDate(2026, 1, 15), "13.01.2026"},
      {local(2025, 3, 5, 10, 0), QDate(2026, 1, 15), "05.03.2025"},
      {local(2026, 1, 16, 9, 0), QDate(2026, 1, 15), "16.01.2026"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatPatientDateLabel(german, c.created, c.today), c.label)
        << c.created.toString(Qt::ISODate).toStdString();
  }
  EXPECT_EQ(formatPatientDateLabel(AppStrings("en"), local(2026, 1, 14, 9, 0), QDate(2026, 1, 15)),
            "Yesterday");
}

TEST(PatientDateLabelTest, DatabaseTimestampsAreReadIntoLocalTime) {
  // Carries 123 ms because the microseconds of ".123456" are cut to that; 10:00 at +01:00 is the
  // same instant.
  const QDateTime utc(QDate(2026, 1, 15), QTime(9, 0, 0, 123), Qt::UTC);
  EXPECT_EQ(parseDatabaseTime("2026-01-15T09:00:00.123456+00:00"), utc.toLocalTime());
  EXPECT_EQ(parseDatabaseTime("2026-01-15T10:00:00.123+01:00"), utc.toLocalTime());
  EXPECT_EQ(parseDatabaseTime("2026-01-15T09:00:00.123Z"), utc.toLocalTime());
  EXPECT_EQ(parseDatabaseTime("2026-01-15T09:00:00+00:00")->time().second(),
            utc.toLocalTime().time().second());
  for (const char* text : {"", "gestern", "15.01.2026", "2026-13-40T09:00:00Z"})
    EXPECT_EQ(parseDatabaseTime(text), std::nullopt) << text;
}

}  // namespace
}  // namespace tirva
