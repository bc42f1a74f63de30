/*
 * Checks the two steps that lead from a patient's name key to an age. The first finds the birth
 * date in the key and returns it as text, and the second counts whole years from that text to a
 * given day. Both answer with nullopt when there is nothing usable. The day is passed in, so the
 * results do not depend on when the tests run.
 */
#include "app/consultation/screen/patient_age.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

// A name key and the date text expected from it; nullopt means that no date may be found.
struct BirthDateCase {
  const char* identifier;
  std::optional<QString> date;
};

class ExtractBirthDateTest : public ::testing::TestWithParam<BirthDateCase> {};

TEST_P(ExtractBirthDateTest, FindsTheDateInTheThirdPartOfTheNameKey) {
  EXPECT_EQ(extractBirthDate(QString::fromUtf8(GetParam().identifier)), GetParam().date);
}

// The parts may be separated by bars, commas or just a space. The date comes back as written, so
// 5.3.1980 is not padded with zeros. A third part such as 4711 is not taken for a date.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, ExtractBirthDateTest,
    ::testing::Values(BirthDateCase{"Schmidt | Eva | 05.03.1980 | 4711",
                                    QStringLiteral("05.03.1980")},
                      BirthDateCase{"Schmidt, Eva 5.3.1980", QStringLiteral("5.3.1980")},
                      BirthDateCase{"Schmidt|Eva|05.03.1980", QStringLiteral("05.03.1980")},
                      BirthDateCase{"Schmidt, Eva, 05.03.1980", QStringLiteral("05.03.1980")},
                      BirthDateCase{"Schmidt | Eva", std::nullopt},
                      BirthDateCase{"Schmidt | Eva | 4711", std::nullopt},
                      BirthDateCase{"", std::nullopt}));

// Holds its own "today", so a case can sit exactly on a birthday or the day before.
struct AgeCase {
  const char* date;
  QDate today;
  std::optional<int> age;
};

class AgeFromBirthDateTest : public ::testing::TestWithParam<AgeCase> {};

TEST_P(AgeFromBirthDateTest, CountsWholeYearsAndRefusesWhatIsNoBirthDate) {
  EXPECT_EQ(ageFromBirthDate(QString::fromUtf8(GetParam().date), GetParam().today), GetParam().age);
}

// For 05.03.1980 the years differ by 45 in 2025; on 4 March the birthday is still ahead, so the
// age is 44, and a day later it is 45. The year 1899 would give 126, which is below 150, so it is
// refused for the year itself and not for the age.
INSTANTIATE_TEST_SUITE_P(
    Dates, AgeFromBirthDateTest,
    ::testing::Values(AgeCase{"05.03.1980", QDate(2025, 3, 4), 44},
                      AgeCase{"05.03.1980", QDate(2025, 3, 5), 45},
                      AgeCase{"5.3.1980", QDate(2025, 2, 28), 44},
                      // Day 31 of February passes the range checks and counts like any date.
                      AgeCase{"31.02.2000", QDate(2025, 3, 1), 25},
                      // Under one year and from 150 on nothing is stored.
                      AgeCase{"01.06.2024", QDate(2025, 3, 4), std::nullopt},
                      AgeCase{"01.01.1900", QDate(2050, 1, 1), std::nullopt},
                      AgeCase{"05.03.2030", QDate(2025, 3, 4), std::nullopt},
                      AgeCase{"32.03.1980", QDate(2025, 3, 4), std::nullopt},
                      AgeCase{"05.13.1980", QDate(2025, 3, 4), std::nullopt},
                      AgeCase{"05.03.1899", QDate(2025, 3, 4), std::nullopt},
                      AgeCase{"05.03", QDate(2025, 3, 4), std::nullopt},
                      AgeCase{"05.03.80a", QDate(2025, 3, 4), std::nullopt}));

}  // namespace
}  // namespace tirva
