/*
 * Builds the log's lines as UTF-16 and, as a separate last step, turns a finished line into bytes.
 * Action and error lines both start with the full stamp. Their free texts are joined outside
 * formatted, whose buffer would cut them short.
 */
#include "native/uidrive/log/log_lines.h"

#include <cstdio>

namespace uidrive {

std::u16string ascii(std::string_view text) {
  // Widens byte by byte without decoding: where char is signed, a byte above 0x7F would become a
  // unit of 0xFF80 or more, so the input must be ASCII.
  return std::u16string(text.begin(), text.end());
}

namespace {

// Days since 1970-01-01 as a proleptic Gregorian date (H. Hinnant's civil_from_days).
void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Moves day zero to 0000-03-01. With years starting in March the leap day comes last and shifts
  // no other month.
  days += 719468;
  // Rounds down for negative days too: -1 belongs to era -1, not era 0.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // For 1970-01-01 the shifted day is 719468: era 4, day of era 135080, year of era 369, day of
  // year 306, month index 10. That gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::u16string fullStamp(const CalendarTime& time) {
  return formatted("%04d-%02d-%02d %02d:%02d:%02d.%03d", time.year, time.month, time.day, time.hour,
                   time.minute, time.second, time.millisecond);
}

std::u16string secondsStamp(const CalendarTime& time) {
  return formatted("%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                   time.minute, time.second);
}

std::u16string datedStamp(const CalendarTime& time) {
  return formatted("%02d-%02d %02d:%02d:%02d.%03d", time.month, time.day, time.hour, time.minute,
                   time.second, time.millisecond);
}

std::u16string bracketedTime(const CalendarTime& time) {
  return formatted("[%02d:%02d:%02d.%03d]", time.hour, time.minute, time.second, time.millisecond);
}

std::u16string actionLine(const CalendarTime& time, std::u16string_view text, int result,
                          int durationMs) {
  return fullStamp(time) + u" - " + std::u16string(text) + formatted(" | Result: %d", result) +
         formatted(" | Duration: %dms", durationMs);
}

std::u16string errorLine(const CalendarTime& time, std::string_view function, int code,
                         std::string_view details) {
  return fullStamp(time) + u" ERROR " + ascii(function) + formatted(" Code:%d", code) +
         u" Details:" + ascii(details);
}

CalendarTime utcCalendarTime(std::int64_t unixMs) {
  constexpr std::int64_t kMsPerDay = 86'400'000;
  // 1601-01-01 and 30828-01-01 as days since 1970-01-01.
  constexpr std::int64_t kFirstDay = -134'774;
  constexpr std::int64_t kDayAfterLast = 10'540'168;
  std::int64_t days = unixMs / kMsPerDay;
  std::int64_t msOfDay = unixMs % kMsPerDay;
  // Division truncates toward zero, so times before 1970 need a borrowed day: -1 ms becomes day -1
  // with 86,399,999 ms, which is 1969-12-31 23:59:59.999.
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  if (days < kFirstDay || days >= kDayAfterLast) return {};
  CalendarTime time;
  civilFromDays(days, time.year, time.month, time.day);
  time.hour = static_cast<int>(msOfDay / 3'600'000);
  time.minute = static_cast<int>(msOfDay / 60'000 % 60);
  time.second = static_cast<int>(msOfDay / 1000 % 60);
  time.millisecond = static_cast<int>(msOfDay % 1000);
  return time;
}

std::string encodeLogLine(std::u16string_view line) {
  std::string bytes;
  bytes.reserve(line.size() + 2);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t unit = line[i];
    if (unit == u'\n') {
      bytes += "\r\n";
    } else if (unit <= 0xFF) {
      bytes += static_cast<char>(unit);
    } else {
      // One replacement per character: a surrogate pair is one character.
      const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < line.size() &&
                        line[i + 1] >= 0xDC00 && line[i + 1] <= 0xDFFF;
      // Skips the second half, so U+1F600 gives one "?". A lone surrogate also gives one.
      if (pair) ++i;
      bytes += '?';
    }
  }
  bytes += "\r\n";
  return bytes;
}

}  // namespace uidrive
