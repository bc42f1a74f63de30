#include "app/transfer/gdt_import_files.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/no_follow_file.h"
#include "app/transfer/gdt_import_folder.h"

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

GdtMoveAttempt moveGdtFileOnce(const QString& path, const QString& folder, const QDateTime& time) {
  using Outcome = GdtMoveAttempt::Outcome;
  if (!QDir().mkpath(folder))
    return {Outcome::failed, {}, QStringLiteral("cannot create ") + folder};
  const QFileInfo source(path);
  // Moving across file systems copies, which would read what a link points to.
  if (source.isSymLink() || source.isJunction())
    return {Outcome::refused, {}, QStringLiteral("a link")};
  if (!source.exists()) return {Outcome::sourceMissing, {}, {}};
  // QFile::rename never replaces a file (it copies and removes the source itself where a
  // plain rename cannot cross file systems).
  const QString target = QDir(folder).filePath(archivedGdtFileName(source.fileName(), time));
  QFile file(path);
  if (file.rename(target)) return {Outcome::moved, target, {}};
  return {Outcome::failed, {}, file.errorString()};
}

QCoro::Task<bool> moveGdtFile(Clock& clock, GdtImportFolder& files, QString path, QString folder) {
  const QString name = QFileInfo(path).fileName();
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    GdtMoveAttempt move;
    try {
      // The name is taken anew for every attempt.
      move = co_await files.moveOnce(path, folder, clock.now());
    } catch (const TirvaError& error) {
      move.error = error.message();
    }
    switch (move.outcome) {
      case GdtMoveAttempt::Outcome::moved:
        logInfo(kImportFilesLog + QStringLiteral("Moved file to: ") + move.target);
        co_return true;
      case GdtMoveAttempt::Outcome::sourceMissing:
        logInfo(kImportFilesLog + QStringLiteral("Source file already missing, move skipped: ") +
                name);
        co_return true;
      case GdtMoveAttempt::Outcome::refused:
        logWarning(kImportFilesLog + QStringLiteral("Not moving ") + move.error +
                   QStringLiteral(": ") + name);
        co_return false;
      case GdtMoveAttempt::Outcome::failed:
        break;
    }
    logWarning(kImportFilesLog +
               QStringLiteral("Rename move attempt %1/%2 failed for ").arg(attempt).arg(kAttempts) +
               name + QStringLiteral(": ") + move.error);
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

void appendGdtErrorLog(const QString& folder, const QByteArray& block) {
  if (!QDir().mkpath(folder)) throw StorageError(QStringLiteral("cannot create ") + folder);
  // The archive folder is often shared: a link planted under the log's name is not followed.
  appendWithoutFollowingLinks(QDir(folder).filePath(kGdtErrorLogName), block);
}

QCoro::Task<> writeGdtErrorLog(GdtImportFolder& files, QString folder, QString block) {
  try {
    co_await files.appendErrorLog(folder, block.toUtf8());
  } catch (const TirvaError& error) {
    logWarning(kImportFilesLog + QStringLiteral("Failed to write error log: ") + error.message());
    co_return;
  }
  logInfo(kImportFilesLog + QStringLiteral("Error logged to ") +
          QDir(folder).filePath(kGdtErrorLogName));
}

}  // namespace tirva
