#pragma once

#include "app/platform/base/errors.h"
#include "app/transfer/gdt_field.h"

#include <QByteArray>
#include <QString>

// Reading the GDT files that a practice system drops into the import folder.
namespace tirva {

// A file that is no readable GDT record: its text for the error log and the user, and the same
// text with what it quotes of the file replaced by "[redacted]" (it carries patient data) for
// log lines and the error log.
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

// The text of a file in `encoding`: "iso-8859-1", "ibm850", else strict UTF-8 (malformed
// bytes throw GdtFormatError).
QString decodeGdtImportText(const QByteArray& bytes, const QString& encoding);

// What a line's three-digit length counts: characters of the decoded text; for a UTF-8 file
// also its UTF-8 bytes, which is what the export and byte-counting practice systems write.
enum class GdtLineLengths { characters, charactersOrUtf8Bytes };
GdtLineLengths gdtLineLengthsFor(const QString& encoding);

// One line without its CR LF: three digits that give the length of the whole line with CR LF
// (in characters, a character above U+FFFF counted once; see GdtLineLengths for bytes),
// the four-character field id, the value. The characters refused from outside other than tab
// (controls, format characters such as direction overrides, line and paragraph separators, see
// isRefusedOutsideCharacter) are dropped from the value and counted in `dropped`, in code points;
// the length counts them as written.
GDTField parseGdtLine(const QString& line, GdtLineLengths lengths, qsizetype& dropped);
GDTField parseGdtLine(const QString& line, GdtLineLengths lengths);

struct GdtParsedContent {
  GDTRecord record;
  int droppedControlCharacters = 0;  // code points dropped from the values (parseGdtLine)
};

// Every "[" and "]" removed, the lines split at CR LF (a lone LF ends no line), empty pieces
// skipped; the first bad line fails the whole file.
GdtParsedContent parseGdtContent(const QString& content, GdtLineLengths lengths);

}  // namespace tirva
