/*
 * Formats a time in the local zone and appends the summary, treating an empty one like none.
 */
#include "app/backup/backup_meta_line.h"

namespace tirva {

QString backupMetaLine(const QDateTime& time, const QString& format,
                       const std::optional<QString>& summary) {
  QString line = time.toLocalTime().toString(format);
  if (summary && !summary->isEmpty()) line += QStringLiteral("  ·  ") + *summary;
  return line;
}

}  // namespace tirva
