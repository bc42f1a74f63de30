/*
 * Checks how a date of birth is recognised by its shape and written as eight digits, DDMMYYYY.
 * Recognition is looser than writing: a text with dots may count as a display date and still be
 * refused with a fixed message when written. A text of unknown shape is passed through unchanged.
 */
#include "app/transfer/gdt_date_of_birth.h"
#include "app/transfer/export_argument_error.h"

#include <gtest/gtest.h>

using namespace tirva;

namespace {

TEST(GdtDateOfBirthTest, DetectsTheKind) {
  // Length alone does not decide: the last text has eight characters, but the x makes it unknown.
  const std::pair<const char*, const char*> cases[] = {
      {"01.01.1980", "display"}, {"1.1.1980", "display"},   {"0101198000", "gdt10"},
      {"01011980", "gdt8"},      {"1980-01-01", "unknown"}, {"", "unknown"},
      {"0101198x", "unknown"}};
  for (const auto& [text, kind] : cases) {
    EXPECT_EQ(detectDobFormat(QString::fromLatin1(text)), QString::fromLatin1(kind)) << text;
  }
}

TEST(GdtDateOfBirthTest, WritesDdMmYyyy) {
  // The ten-digit form loses its last two digits, so 0101198000 becomes 01011980.
  const std::pair<const char*, const char*> cases[] = {{"01.01.1980", "01011980"},
                                                       {"0101198000", "01011980"},
                                                       {"01011980", "01011980"},
                                                       {"1980-01-01", "1980-01-01"}};
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(gdtDateOfBirth(QString::fromLatin1(text)), QString::fromLatin1(written)) << text;
  }
}

TEST(GdtDateOfBirthTest, RefusesInvalidDisplayDatesWithTheirFixedTexts) {
  // The number of parts is checked before their lengths, and the lengths before the values, so
  // 1.1.1980 fails although its numbers are a real date.
  const std::pair<const char*, const char*> cases[] = {
      {"01.1980", "Invalid display DOB format: expected DD.MM.YYYY, got \"01.1980\""},
      {"1.1.1980", "Invalid display DOB component lengths: expected DD.MM.YYYY, got \"1.1.1980\""},
      {"32.01.1980", "Invalid day in DOB: 32"},
      {"00.13.1980", "Invalid day in DOB: 00"},  // the day is checked first
      {"01.13.1980", "Invalid month in DOB: 13"},
      {"01.01.1899", "Invalid year in DOB: 1899"},
      {"xx.01.1980", "Invalid day in DOB: xx"}};
  for (const auto& [text, message] : cases) {
    try {
      gdtDateOfBirth(QString::fromLatin1(text));
      ADD_FAILURE() << text << " was accepted";
    } catch (const ExportArgumentError& error) {
      EXPECT_EQ(error.message(), QString::fromLatin1(message));
      EXPECT_FALSE(error.logText().contains(QStringLiteral("1980")))
          << "the log form carries no date of birth";
    }
  }
}

}  // namespace
