#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

// The file work of the GDT import: reading a dropped file, moving it into the archive or the
// quarantine, the error log. Nothing here deletes a file of the practice system.
namespace tirva {

class Clock;

inline const QString kGdtQuarantineFolder = QStringLiteral("errors");
inline const QString kGdtErrorLogName = QStringLiteral("error_log.txt");

// The name a file takes in the archive or quarantine: "gdt_1.GDT" moved at 14:05:09.123 on
// 1 March 2025 becomes "gdt_1_2025-03-01T14-05-09.123.GDT".
QString archivedGdtFileName(const QString& fileName, const QDateTime& time);

// The outcome of reading one file: an error text, else the content and no error. `stillWriting`:
// the file changed while it was looked at and is left for the next look.
struct GdtFileRead {
  std::optional<QString> error;
  std::optional<QString> content;
  bool stillWriting = false;
};

// Reads the file in the configured encoding. The file must keep its size and modification time
// over a short settling wait and the read (else `stillWriting`); a file that cannot be opened
// (held by its writer) is tried three times, 100 and 200 ms apart; a file larger than
// kMaxGdtImportFileBytes is refused unread.
QCoro::Task<GdtFileRead> readGdtImportFile(Clock& clock, QString path, QString encoding);

// Moves the file into `folder` (made when missing) under its archived name, three attempts
// 150 and 300 ms apart; an existing file there is never replaced. Answers whether the file is
// gone from where it was (also when it was already missing).
QCoro::Task<bool> moveGdtFile(Clock& clock, QString path, QString folder);

// One entry of the error log, each line ending with LF; the content, when known, at most its
// first 2000 characters.
QString gdtErrorLogBlock(const QDateTime& time, const QString& path, const QString& encoding,
                         const QString& error, const std::optional<QString>& content);

// Appends `block` to "error_log.txt" in `folder` (made when missing), logging the outcome.
void appendGdtErrorLog(const QString& folder, const QString& block);

}  // namespace tirva
