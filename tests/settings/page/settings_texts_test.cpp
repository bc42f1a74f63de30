// What the settings page and its dialogs derive from stored values: the version footer, the
// server-mode names and the expiry explanation.
#include "app/core/app_config.h"
#include "app/settings/account/patient_expiry.h"
#include "app/settings/page/app_version_label.h"
#include "app/settings/page/server_mode_label.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(AppVersionLabelTest, ShowsMajorMinorAndTheBuildNumber) {
  const struct {
    const char* version;
    const char* shown;
  } cases[] = {
      {"1.4.0+25", "1.4.25"}, {"1.4.0", "1.4.0"},  {"7+3", "7+3"},     {"2.1+9", "2.1.9"},
      {"1.2.3.4+7", "1.2.7"}, {"1.4.0+", "1.4.0"}, {"a.b+3", "a.b+3"}, {"3.0.1+12+4", "3.0.12"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(appVersionLabel(QString::fromLatin1(entry.version)), QString::fromLatin1(entry.shown))
        << entry.version;
  }
}

// Hours start at 60 minutes and days at 1440. The decimal goes when the division is exact, not
// when rounding happens to end in zero: 1439 / 60 = 23.98 shows as 24.0, while 1440 / 1440 shows
// as 1.
TEST(PatientExpiryLabelTest, MinutesHoursAndDaysWithOneDecimalAtMost) {
  const AppStrings german(QStringLiteral("de"));
  const QString tail = QStringLiteral(" - Patient wird kurz nach Ablauf automatisch gelöscht)");
  const struct {
    qint64 minutes;
    const char* amount;
  } cases[] = {
      {1, "(1 Minuten"},    {59, "(59 Minuten"},   {60, "(1 Stunden"},
      {90, "(1.5 Stunden"}, {100, "(1.7 Stunden"}, {1439, "(24.0 Stunden"},
      {1440, "(1 Tage"},    {2160, "(1.5 Tage"},   {43200, "(30 Tage"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(patientExpiryLabel(german, entry.minutes), QString::fromUtf8(entry.amount) + tail)
        << entry.minutes;
  }
}

TEST(PatientExpiryLabelTest, TheUnitsAreTranslated) {
  EXPECT_EQ(
      patientExpiryLabel(AppStrings(QStringLiteral("en")), 90),
      QStringLiteral("(1.5 hours - the patient is deleted automatically shortly after expiry)"));
  EXPECT_TRUE(patientExpiryLabel(AppStrings(QStringLiteral("fr")), 2160)
                  .startsWith(QStringLiteral("(1.5 jours - ")));
  EXPECT_TRUE(patientExpiryLabel(AppStrings(QStringLiteral("fr")), 30)
                  .startsWith(QStringLiteral("(30 minutes - ")));
}

// The last row has more digits than a qint64 can hold, so overflow has to end in the fallback too,
// not in a wrapped number.
TEST(PatientExpiryLabelTest, TextThatIsNoPositiveWholeNumberCountsAsFiveMinutes) {
  const struct {
    const char* text;
    qint64 minutes;
  } cases[] = {
      {"720", 720}, {"1", 1},   {"", 5},
      {"0", 5},     {"-3", 5},  {"12a", 5},
      {"abc", 5},   {"1.5", 5}, {"99999999999999999999", 5},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(expiryMinutesFromText(QString::fromLatin1(entry.text)), entry.minutes) << entry.text;
  }
}

TEST(ServerModeLabelTest, NamesEachModeAndItsBackend) {
  AppConfig::setLocalPortForTesting(8000);
  EXPECT_EQ(serverModeLabel(ServerMode::local), QStringLiteral("Local (127.0.0.1:8000)"));
  // The port override is static state, so it is cleared here, before later tests can read it. The
  // check above is an EXPECT, so a failure there still reaches this line.
  AppConfig::setLocalPortForTesting(std::nullopt);
  const struct {
    ServerMode mode;
    const char* prefix;
  } cases[] = {{ServerMode::production, "Production ("},
               {ServerMode::staging, "Staging ("},
               {ServerMode::dev, "Dev ("}};
  for (const auto& entry : cases) {
    const QString label = serverModeLabel(entry.mode);
    EXPECT_TRUE(label.startsWith(QString::fromLatin1(entry.prefix))) << label.toStdString();
    EXPECT_FALSE(label.contains(QStringLiteral("https"))) << label.toStdString();
    // The stored name has to lead back to the same mode, or a saved choice would be lost on the
    // next read.
    EXPECT_EQ(serverModeFromName(serverModeName(entry.mode)), entry.mode);
  }
  EXPECT_EQ(serverModeFromName(QStringLiteral("Local")), std::nullopt);
}

}  // namespace
}  // namespace tirva
