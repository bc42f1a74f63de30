#pragma once

#include "app/platform/errors.h"
#include "app/transfer/gdt_field.h"

#include <QByteArray>
#include <QString>

// Reading the GDT files that a practice system drops into the import folder.
namespace tirva {

// A file that is no readable GDT record: its text for the error log and the user, and the same
// text with the quoted line replaced by "[redacted]" (it carries patient data) for log lines.
class GdtFormatError : public TirvaError {
public:
  explicit GdtFormatError(QString message) : GdtFormatError(message, message) {}
  GdtFormatError(QString message, QString logText)
      : TirvaError(std::move(message)), logText_(std::move(logText)) {}
  const QString& logText() const { return logText_; }

private:
  QString logText_;
};

// A practice system's file is a few hundred bytes; anything far larger is no patient record
// and is not read into memory.
inline constexpr qint64 kMaxGdtImportFileBytes = 1024 * 1024;

// The text of a file in the configured encoding: "iso-8859-1", "ibm850", else strict UTF-8
// (malformed bytes throw GdtFormatError).
QString decodeGdtImportText(const QByteArray& bytes, const QString& encoding);

// Whether line lengths count UTF-8 bytes (the encoding is UTF-8) or characters (one byte each).
bool gdtImportCountsUtf8Bytes(const QString& encoding);

// One line without its CR LF: three digits that give the length of the whole line with CR LF
// (in UTF-8 bytes when `utf8Bytes`, as the export writes it), the four-character field id, the
// value. A value with a control character is refused: no field of a record carries one.
GDTField parseGdtLine(const QString& line, bool utf8Bytes);

// Every "[" and "]" removed, the lines split at CR LF (a lone LF ends no line), empty pieces
// skipped; the first bad line fails the whole file.
GDTRecord parseGdtContent(const QString& content, bool utf8Bytes);

}  // namespace tirva
