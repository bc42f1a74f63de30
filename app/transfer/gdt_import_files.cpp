/*
 * Moves import files into an archive or quarantine folder and keeps the error log there. The plain
 * functions do the file work and report back without logging. The two coroutines reach that work
 * through GdtImportFolder and add the log lines and, for moves, the retries. They take the
 * TirvaError of a failed call as a result to log, so it does not reach their caller.
 */
#include "app/transfer/gdt_import_files.h"

#include "app/platform/base/clock.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/no_follow_file.h"
#include "app/transfer/gdt_import_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tirva {

namespace {

using namespace std::chrono_literals;

// The waits between attempts grow with the attempt's number, so a higher count also lengthens each
// further wait.
constexpr int kAttempts = 3;

const QString kImportFilesLog = QStringLiteral("GDTFileWatcherService: ");

QString isoMilliseconds(const QDateTime& time) {
  return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

QString archivedGdtFileName(const QString& fileName, const QDateTime& time) {
  // Only a dot after the first character splits the name: "a.b.GDT" gives "a.b" and ".GDT", while
  // ".GDT" is all stem and gets its stamp at the end.
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  QString stem = dot > 0 ? fileName.left(dot) : fileName;
  QString extension = dot > 0 ? fileName.mid(dot) : QString();
  // Colons are not allowed in Windows file names. The stamp is always 24 bytes for a four-digit
  // year, so with ".GDT" the stem keeps at most 227.
  const QString stamp =
      QLatin1Char('_') + isoMilliseconds(time).replace(QLatin1Char(':'), QLatin1Char('-'));
  // A file system takes names of at most 255 bytes: the stem gives way to the stamp, whole
  // characters at a time (and the extension too, should it alone leave no room).
  const auto fits = [&] {
    // Measured in UTF-8 bytes, not characters: an "ü" takes two.
    return (stem + stamp + extension).toUtf8().size() <= kMaxGdtArchivedNameBytes;
  };
  // A character outside the basic plane is two UTF-16 units; taking only its second half would
  // leave a broken name.
  while (!fits() && !stem.isEmpty())
    stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
  while (!fits() && !extension.isEmpty())
    extension.chop(extension.size() >= 2 && extension.back().isLowSurrogate() ? 2 : 1);
  return stem + stamp + extension;
}

GdtMoveAttempt moveGdtFileOnce(const QString& path, const QString& folder, const QDateTime& time) {
  using Outcome = GdtMoveAttempt::Outcome;
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(folder))
    return {Outcome::failed, {}, QStringLiteral("cannot create ") + folder};
  // Checked as it is moved, never followed: across file systems the move copies, which would
  // read what a link points to, and a name with several links points at a file elsewhere too.
  const QString target =
      QDir(folder).filePath(archivedGdtFileName(QFileInfo(path).fileName(), time));
  const NoFollowMove move = moveWithoutFollowingLinks(path, target);
  switch (move.status) {
    case NoFollowMove::Status::moved:
      return {Outcome::moved, target, {}};
    case NoFollowMove::Status::missing:
      return {Outcome::sourceMissing, {}, {}};
    case NoFollowMove::Status::link:
      return {Outcome::refused, {}, QStringLiteral("a link")};
    case NoFollowMove::Status::hardLinked:
      return {Outcome::refused, {}, QStringLiteral("a file with more than one name")};
    case NoFollowMove::Status::notRegular:
      return {Outcome::refused, {}, QStringLiteral("a special file")};
    // Counted as failed and not refused, because the next attempt has a later time and so another
    // name.
    case NoFollowMove::Status::targetExists:
      return {Outcome::failed, {}, QStringLiteral("the archive name is taken")};
    case NoFollowMove::Status::failed:
      break;
  }
  return {Outcome::failed, {}, move.error};
}

// The strings are taken by value, as the coroutine outlives the call that started it. The clock
// and `files` are references and must last until the task is done.
QCoro::Task<bool> moveGdtFile(Clock& clock, GdtImportFolder& files, QString path, QString folder) {
  const QString name = QFileInfo(path).fileName();
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    // Starts out as `failed`, so a call that throws only has to leave its message to be treated
    // like any other failed attempt.
    GdtMoveAttempt move;
    try {
      // The name is taken anew for every attempt.
      move = co_await files.moveOnce(path, folder, clock.now());
    } catch (const TirvaError& error) {
      // The wait for the next attempt cannot stand here: C++ allows no co_await inside a handler.
      move.error = error.message();
    }
    switch (move.outcome) {
      case GdtMoveAttempt::Outcome::moved:
        logInfo(kImportFilesLog + QStringLiteral("Moved file to: ") + move.target);
        co_return true;
      // What matters to the caller is that the file is no longer in its place, so a file gone
      // before or between attempts is a success.
      case GdtMoveAttempt::Outcome::sourceMissing:
        logInfo(kImportFilesLog + QStringLiteral("Source file already missing, move skipped: ") +
                name);
        co_return true;
      // Trying again would meet the same link or special file, so this ends at once.
      case GdtMoveAttempt::Outcome::refused:
        logWarning(kImportFilesLog + QStringLiteral("Not moving ") + move.error +
                   QStringLiteral(": ") + name);
        co_return false;
      case GdtMoveAttempt::Outcome::failed:
        break;
    }
    // The numbers are filled in before the name is appended, so a "%1" within a file name stays as
    // it is.
    logWarning(kImportFilesLog +
               QStringLiteral("Rename move attempt %1/%2 failed for ").arg(attempt).arg(kAttempts) +
               name + QStringLiteral(": ") + move.error);
    // Waits 150 ms after the first attempt and 300 ms after the second; after the last there is
    // nothing to wait for.
    if (attempt < kAttempts) co_await clock.sleep(attempt * 150ms);
  }
  logWarning(kImportFilesLog + QStringLiteral("Failed to move after %1 attempts: ").arg(kAttempts) +
             name);
  co_return false;
}

QString gdtErrorLogBlock(const QDateTime& time, const QString& path, qint64 size,
                         const QString& encoding, const QString& error) {
  // The same line of 60 signs opens and closes a block, and the blank line after it sets the
  // blocks of the growing file apart.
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
    // Losing a log entry must not stop the import, so the failure is only logged and the task ends
    // normally.
    logWarning(kImportFilesLog + QStringLiteral("Failed to write error log: ") + error.message());
    co_return;
  }
  logInfo(kImportFilesLog + QStringLiteral("Error logged to ") +
          QDir(folder).filePath(kGdtErrorLogName));
}

}  // namespace tirva
