#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>

#include <qcoro/qcorotask.h>

// The file work of the GDT import: listing the import folder, moving a file into the archive
// or the quarantine, the error log. Nothing here deletes a file of the practice system.
namespace tirva {

class Clock;
class GdtImportFolder;
struct GdtMoveAttempt;

inline const QString kGdtQuarantineFolder = QStringLiteral("errors");
inline const QString kGdtErrorLogName = QStringLiteral("error_log.txt");

// The longest name a file system takes, in bytes.
inline constexpr qsizetype kMaxGdtArchivedNameBytes = 255;

// The name a file takes in the archive or quarantine: "gdt_1.GDT" moved at 14:05:09.123 on
// 1 March 2025 becomes "gdt_1_2025-03-01T14-05-09.123.GDT"; a stem too long for that within
// kMaxGdtArchivedNameBytes of UTF-8 is shortened at its end.
QString archivedGdtFileName(const QString& fileName, const QDateTime& time);

// The files of a folder the import looks at: links are left out, their targets never read.
inline constexpr QDir::Filters kGdtImportListing = QDir::Files | QDir::Hidden | QDir::NoSymLinks;

// One attempt at moving `path` into `folder` (made when missing) under its archived name at
// `time` (moveWithoutFollowingLinks): an existing file there is never replaced, and a link, a
// file with more than one name or a special file is not moved. For a worker: writes no log
// line.
GdtMoveAttempt moveGdtFileOnce(const QString& path, const QString& folder, const QDateTime& time);

// Moves the file through `files`, three attempts 150 and 300 ms apart, logging each. Answers
// whether the file is gone from where it was (also when it was already missing); a folder that
// does not answer in time counts as a failed attempt.
QCoro::Task<bool> moveGdtFile(Clock& clock, GdtImportFolder& files, QString path, QString folder);

// One entry of the error log, each line ending with LF: the file's name, path and size, the
// encoding setting and the reason. Never any of the file's content: the log lies in a folder
// that others may read, and the content is patient data.
QString gdtErrorLogBlock(const QDateTime& time, const QString& path, qint64 size,
                         const QString& encoding, const QString& error);

// Appends `block` to "error_log.txt" in `folder` (made when missing). Throws StorageError when
// the folder cannot be made or the log is a link or anything but a regular file, which is left
// alone and not written. For a worker: writes no log line.
void appendGdtErrorLog(const QString& folder, const QByteArray& block);

// appendGdtErrorLog through `files`, logging the outcome.
QCoro::Task<> writeGdtErrorLog(GdtImportFolder& files, QString folder, QString block);

}  // namespace tirva
