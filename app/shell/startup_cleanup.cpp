/*
 * Clears old letter files out of the application's temporary folder at start. The folder is
 * created if needed, then its direct entries are filtered by name marker and age and deleted one
 * at a time.
 */
#include "app/shell/startup_cleanup.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

QString getAppTempDirectory() {
  const QString folder = QDir::temp().filePath(QStringLiteral("Kovlen"));
  QDir().mkpath(folder);
  return folder;
}

void cleanupOrphanedLetterFiles(const QString& folder, const Clock& clock) {
  // Qt reads an empty path as the current working directory, which must not be searched for files
  // to delete.
  if (folder.isEmpty()) return;
  const QDir dir(folder);
  if (!dir.exists()) {
    logWarning(QStringLiteral("Error cleaning up orphaned files: folder does not exist: ") +
               folder);
    return;
  }
  const QDateTime now = clock.now();
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QString path = entry.absoluteFilePath();
    if (!path.contains(QLatin1String("Patientenbrief_"))) continue;
    // A file 25 hours old goes; one of exactly 24 hours stays, as does one dated in the future,
    // whose age is negative.
    if (entry.lastModified().msecsTo(now) <= 24LL * 60 * 60 * 1000) continue;
    // Letter file names can carry a patient's name: the path never goes into the log.
    if (!QFile::remove(path)) {
      logWarning(QStringLiteral("Error cleaning up orphaned files: could not delete [redacted]"));
      return;
    }
    logInfo(QStringLiteral("Cleaned up orphaned file: [redacted]"));
  }
}

void runStartupCleanup(const Clock& clock) {
  cleanupOrphanedLetterFiles(getAppTempDirectory(), clock);
}

}  // namespace tirva
