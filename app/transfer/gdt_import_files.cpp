#include "app/transfer/gdt_import_files.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/no_follow_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tirva {

namespace {

using namespace std::chrono_literals;

constexpr int kAttempts = 3;

const QString kImportFilesLog = QStringLiteral("GDTFileWatcherService: ");

QString isoMilliseconds(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

QString archivedGdtFileName(const QString& fileName, const QDateTime& time) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? fileName.left(dot) : fileName;
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  return stem + QLatin1Char('_') +
         isoMilliseconds(time).replace(QLatin1Char(':'), QLatin1Char('-')) + extension;
}

QCoro::Task<bool> moveGdtFile(Clock& clock, QString path, QString folder) {
  const QString name = QFileInfo(path).fileName();
  if (!QDir().mkpath(folder)) {
    logWarning(kImportFilesLog + QStringLiteral("Error moving file: cannot create ") + folder);
    co_return false;
  }
  const QFileInfo source(path);
  // Moving across file systems copies, which would read what a link points to.
  if (source.isSymLink() || source.isJunction()) {
    logWarning(kImportFilesLog + QStringLiteral("Not moving a link: ") + name);
    co_return false;
  }
  if (!source.exists()) {
    logInfo(kImportFilesLog + QStringLiteral("Source file already missing, move skipped: ") + name);
    co_return true;
  }
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // The name is taken anew for every attempt, and QFile::rename never replaces a file (it
    // copies and removes the source itself where a plain rename cannot cross file systems).
    const QString target = QDir(folder).filePath(archivedGdtFileName(name, clock.now()));
    QFile file(path);
    if (file.rename(target)) {
      logInfo(kImportFilesLog + QStringLiteral("Moved file to: ") + target);
      co_return true;
    }
    logWarning(kImportFilesLog +
               QStringLiteral("Rename move attempt %1/%2 failed for ").arg(attempt).arg(kAttempts) +
               name + QStringLiteral(": ") + file.errorString());
    if (attempt < kAttempts) co_await clock.sleep(attempt * 150ms);
  }
  logWarning(kImportFilesLog + QStringLiteral("Failed to move after %1 attempts: ").arg(kAttempts) +
             name);
  co_return false;
}

QString gdtErrorLogBlock(const QDateTime& time, const QString& path, qint64 size,
                         const QString& encoding, const QString& error) {
  const QString rule = QString(60, QLatin1Char('='));
  QString block = rule + QLatin1Char('\n');
  block += QStringLiteral("Timestamp: ") + isoMilliseconds(time) + QLatin1Char('\n');
  block += QStringLiteral("File: ") + QFileInfo(path).fileName() + QLatin1Char('\n');
  block += QStringLiteral("Path: ") + path + QLatin1Char('\n');
  block += QStringLiteral("Size: %1 bytes\n").arg(size);
  block += QStringLiteral("Encoding: ") + encoding + QLatin1Char('\n');
  block += QStringLiteral("Error: ") + error + QLatin1Char('\n');
  return block + rule + QStringLiteral("\n\n");
}

void appendGdtErrorLog(const QString& folder, const QString& block) {
  const QString logPath = QDir(folder).filePath(kGdtErrorLogName);
  if (!QDir().mkpath(folder)) {
    logWarning(kImportFilesLog + QStringLiteral("Failed to write error log: cannot create ") +
               folder);
    return;
  }
  try {
    // The archive folder is often shared: a link planted under the log's name is not followed.
    appendWithoutFollowingLinks(logPath, block.toUtf8());
  } catch (const StorageError& error) {
    logWarning(kImportFilesLog + QStringLiteral("Failed to write error log: ") + error.message());
    return;
  }
  logInfo(kImportFilesLog + QStringLiteral("Error logged to ") + logPath);
}

}  // namespace tirva
