#pragma once

#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

namespace tirva::bench {

// The pages of this process in memory now.
inline qint64 residentSetBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The most this process held in memory since it started or since `resetPeakResidentSet`.
inline qint64 peakResidentSetBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  static const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
  const QRegularExpressionMatch found = peak.match(QString::fromLatin1(status.readAll()));
  return found.hasMatch() ? found.captured(1).toLongLong() * 1024 : 0;
}

// Starts the peak anew from what is held now, so that one part of a run is measured alone.
inline void resetPeakResidentSet() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

}  // namespace tirva::bench
