// The action log's stamps, the UTC split of a Unix time and the file's single-byte encoding.
#include "native/uidrive/log/log_lines.h"

#include <gtest/gtest.h>

namespace uidrive {
namespace {

// Each UTF-16 unit is narrowed to a single char, which is right for plain ASCII stamps and lines;
// a unit above 0xFF would lose its high byte and make the comparison meaningless.
std::string ascii(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

TEST(LogStamps, EveryFieldIsFilledWithLeadingZeros) {
  // Month and day have two digits here, while hour, minute, second and millisecond have one, so a
  // missing zero shows at once: 7 ms must read "007", not "7".
  const CalendarTime time{2024, 12, 5, 9, 4, 3, 7};
  EXPECT_EQ(ascii(fullStamp(time)), "2024-12-05 09:04:03.007");
  EXPECT_EQ(ascii(datedStamp(time)), "12-05 09:04:03.007");
  EXPECT_EQ(ascii(bracketedTime(time)), "[09:04:03.007]");
}

TEST(LogLines, ActionAndErrorLinesHaveTheirFixedForm) {
  const CalendarTime time{2024, 12, 5, 9, 4, 3, 7};
  EXPECT_EQ(ascii(actionLine(time, u"clickTarget befund", -4, 0)),
            "2024-12-05 09:04:03.007 - clickTarget befund | Result: -4 | Duration: 0ms");
  EXPECT_EQ(
      ascii(errorLine(time, "ensureWindowFocus", -2, "Invalid window handle")),
      "2024-12-05 09:04:03.007 ERROR ensureWindowFocus Code:-2 Details:Invalid window handle");
}

struct UtcCase {
  std::int64_t unixMs;
  const char* stamp;
};

class UtcSplit : public ::testing::TestWithParam<UtcCase> {};

TEST_P(UtcSplit, GivesTheUtcCalendarTime) {
  EXPECT_EQ(ascii(fullStamp(utcCalendarTime(GetParam().unixMs))), GetParam().stamp);
}

// The case at -1 fails if the remainder is truncated towards zero, since the millisecond must come
// out as 999 of the day before. 951'782'400'000 is the leap day of 2000, a century year that does
// have one. The two valid extremes each stand one millisecond from an all-zero stamp, which pins
// both limits exactly. INT64_MIN times 10'000, the step to 100 ns units, would not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(Times, UtcSplit,
                         ::testing::Values(UtcCase{0, "1970-01-01 00:00:00.000"},
                                           // Summer: the UTC hour, not the local one.
                                           UtcCase{1'719'835'200'123, "2024-07-01 12:00:00.123"},
                                           UtcCase{-1, "1969-12-31 23:59:59.999"},
                                           UtcCase{951'782'400'000, "2000-02-29 00:00:00.000"},
                                           UtcCase{-11'644'473'600'000, "1601-01-01 00:00:00.000"},
                                           UtcCase{910'670'515'199'999, "30827-12-31 23:59:59.999"},
                                           // Outside the calendar of a Windows file time.
                                           UtcCase{-11'644'473'600'001, "0000-00-00 00:00:00.000"},
                                           UtcCase{910'670'515'200'000, "0000-00-00 00:00:00.000"},
                                           UtcCase{INT64_MIN, "0000-00-00 00:00:00.000"}));

struct EncodingCase {
  std::u16string line;
  std::string bytes;
};

class LogEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(LogEncoding, WritesOneBytePerCharacterAndCrLfLineEnds) {
  EXPECT_EQ(encodeLogLine(GetParam().line), GetParam().bytes);
}

// The umlauts keep their Latin-1 value, ä being 0xE4, and what has no such byte becomes "?". The
// emoji is two UTF-16 units but gives one "?", and so does a surrogate without its partner. A lone
// LF inside a line grows to CR LF, and the line end is added even to an empty line.
INSTANTIATE_TEST_SUITE_P(Lines, LogEncoding,
                         ::testing::Values(EncodingCase{u"Befund ä é", "Befund \xE4 \xE9\r\n"},
                                           EncodingCase{u"zwei\nZeilen", "zwei\r\nZeilen\r\n"},
                                           EncodingCase{u"Preis 5 € ok", "Preis 5 ? ok\r\n"},
                                           EncodingCase{u"Gesicht 😀!", "Gesicht ?!\r\n"},
                                           EncodingCase{std::u16string(u"halb \xD800 x"),
                                                        "halb ? x\r\n"},
                                           EncodingCase{u"", "\r\n"}));

}  // namespace
}  // namespace uidrive
