#pragma once

#include <QDateTime>
#include <QString>

namespace tirva {

// Local time in ISO 8601 with milliseconds and no zone designator: "2026-01-15T09:00:00.000".
// (Microseconds would follow when not zero; QDateTime has none.)
inline QString localIsoTime(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// The readable form of log lines: "2026-01-15 09:00:00.000".
inline QString readableLocalTime(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

}  // namespace tirva
