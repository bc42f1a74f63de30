#pragma once

#include <QByteArray>
#include <QString>

namespace tirva {

// The text of an import file and the encoding it was read in.
struct GdtImportText {
  QString text;
  QString encoding;
  // What the file showed against the encoding setting, for the log (no file content); empty
  // when it agreed.
  QString note;
};

// Reads an import file in the configured encoding unless the file itself shows another, since
// code page 850 and ISO-8859-1 read any bytes and a wrong one silently garbles the names:
// - valid UTF-8 with multi-byte sequences (an unfinished sequence at the very end allowed:
//   the writer is not done) is read as UTF-8;
// - otherwise a character-set field 9206 ("2": the IBM PC code page, whose German letters are
//   those of ibm850; "3": ISO-8859-1) that disagrees with the setting is followed when the
//   names (3101, 3102) read the same either way or come out as letters only its way; when they
//   come out as letters only the setting's way the setting is kept; else GdtFormatError.
// Malformed UTF-8 where UTF-8 is to be read throws GdtFormatError.
GdtImportText decodeGdtImportFile(const QByteArray& bytes, const QString& configuredEncoding);

}  // namespace tirva
