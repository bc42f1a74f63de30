#pragma once

#include "native/uidrive/platform/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The line forms of the action log, as texts without their line end.
namespace uidrive {

// ASCII text as UTF-16.
std::u16string ascii(std::string_view text);

// A printf form of numbers and ASCII texts, as UTF-16 (at most 255 characters).
template <typename... Fields>
std::u16string formatted(const char* format, Fields... fields) {
  char buffer[256];
  const int length = std::snprintf(buffer, sizeof buffer, format, fields...);
  const std::size_t size = length < 0 ? 0 : std::min<std::size_t>(length, sizeof buffer - 1);
  return ascii(std::string_view(buffer, size));
}

// "2024-12-05 09:04:03"
std::u16string secondsStamp(const CalendarTime& time);
// "2024-12-05 09:04:03.007"
std::u16string fullStamp(const CalendarTime& time);
// "12-05 09:04:03.007"
std::u16string datedStamp(const CalendarTime& time);
// "[09:04:03.007]"
std::u16string bracketedTime(const CalendarTime& time);

// Full stamp, " - ", text, " | Result: ", result, " | Duration: ", duration, "ms".
std::u16string actionLine(const CalendarTime& time, std::u16string_view text, int result,
                          int durationMs);
// Full stamp, " ERROR ", function, " Code:", code, " Details:", details.
std::u16string errorLine(const CalendarTime& time, std::string_view function, int code,
                         std::string_view details);

// Unix milliseconds as a UTC calendar time, as a Windows file time splits it. A time outside
// the file time's calendar (before 1601 or after 30827) gives all fields 0.
CalendarTime utcCalendarTime(std::int64_t unixMs);

// The log file's bytes for one line: one byte per character (ISO-8859-1), "?" for a character
// above U+00FF, every line feed of the text written as CR LF, and CR LF at the end.
std::string encodeLogLine(std::u16string_view line);

}  // namespace uidrive
