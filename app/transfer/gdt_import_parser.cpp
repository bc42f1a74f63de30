/*
 * Turns the bytes of an import file into a record of fields. decodeGdtImportText makes the text,
 * parseGdtContent splits it into lines, and parseGdtLine checks each line's length prefix before
 * it cuts out the field id and the value. The encoding name is used twice, once to decode and once
 * in gdtLineLengthsFor to pick what a length may count, so both calls need the same name. Whatever
 * does not fit ends the parse with a GdtFormatError.
 */
#include "app/transfer/gdt_import_parser.h"

#include "app/core/outside_text.h"
#include "app/transfer/ibm850_codec.h"

#include <QStringDecoder>

#include <algorithm>

namespace tirva {

namespace {

constexpr int kMinLineLength = 7;  // LLLFKKKK without the value
constexpr int kShownLineLength = 50;

QString shownLine(const QString& line) {
  return line.size() <= kShownLineLength ? line
                                         : line.left(kShownLineLength) + QStringLiteral("...");
}

// `head` goes into both texts as it is; only the quoted line is replaced in the log text.
[[noreturn]] void failOnLine(const QString& head, const QString& line) {
  throw GdtFormatError(head + QStringLiteral(" Content: \"") + shownLine(line) + QLatin1Char('"'),
                       head + QStringLiteral(" Content: \"[redacted]\""));
}

// Only ASCII digits pass, so the toInt in parseGdtLine cannot fail and never sees a sign such as
// "+12".
bool isThreeDigits(QStringView text) {
  return text.size() == 3 &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString decodeGdtImportText(const QByteArray& bytes, const QString& encoding) {
  if (encoding == QLatin1String("iso-8859-1")) return QString::fromLatin1(bytes);
  if (encoding == Ibm850Codec::kName) return Ibm850Codec::decode(bytes);
  // Stateless makes a sequence cut off at the end of the bytes an error instead of keeping it for
  // a next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError())
    throw GdtFormatError(
        QStringLiteral("GDT file is not valid UTF-8 (check the encoding setting)"));
  return text;
}

GdtLineLengths gdtLineLengthsFor(const QString& encoding) {
  return encoding == QLatin1String("iso-8859-1") || encoding == Ibm850Codec::kName
             ? GdtLineLengths::characters
             : GdtLineLengths::charactersOrUtf8Bytes;
}

GDTField parseGdtLine(const QString& line, GdtLineLengths lengths) {
  qsizetype dropped = 0;
  return parseGdtLine(line, lengths, dropped);
}

GDTField parseGdtLine(const QString& line, GdtLineLengths lengths, qsizetype& dropped) {
  if (line.size() < kMinLineLength)
    failOnLine(QStringLiteral("GDT line too short: expected at least 7 chars (LLLFKKKK), got %1.")
                   .arg(line.size()),
               line);
  const QStringView prefix = QStringView(line).left(3);
  if (!isThreeDigits(prefix))
    throw GdtFormatError(
        QStringLiteral("Invalid length prefix \"%1\" (not a number). Content: \"%2\"")
            .arg(prefix, shownLine(line)),
        QStringLiteral("Invalid length prefix \"[redacted]\" (not a number). Content: "
                       "\"[redacted]\""));
  // "0123000123" has 10 characters; with the CR LF that the split took away that is 12, which
  // matches the prefix 012.
  const int declared = prefix.toInt();
  // A character above U+FFFF is one character of the line, not its two UTF-16 units.
  const qsizetype actual = codePointCount(line) + 2;
  // "0153101Müller" has 13 characters but 14 UTF-8 bytes, so in a UTF-8 file both 015 and 016 are
  // accepted for it.
  const bool bytesMatch =
      lengths == GdtLineLengths::charactersOrUtf8Bytes && declared == line.toUtf8().size() + 2;
  const QString fieldId = line.mid(3, 4);
  if (declared != actual && !bytesMatch)
    failOnLine(QStringLiteral("Length mismatch on field %1: declared=%2, actual=%3. This may "
                              "indicate encoding issues (file uses ISO-8859-1 but read as "
                              "UTF-8).")
                   .arg(fieldId)
                   .arg(declared)
                   .arg(actual),
               line);
  return GDTField{fieldId, withoutRefusedCharacters(QStringView(line).mid(kMinLineLength),
                                                    /*keepTab=*/true, dropped)};
}

GdtParsedContent parseGdtContent(const QString& content, GdtLineLengths lengths) {
  if (content.isEmpty()) throw GdtFormatError(QStringLiteral("GDT content is empty"));
  QString text = content;
  // The brackets go before the split, so each length is checked against a line without them.
  text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  GdtParsedContent parsed;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    qsizetype dropped = 0;
    parsed.record.fields.append(parseGdtLine(line, lengths, dropped));
    parsed.droppedControlCharacters += static_cast<int>(dropped);
  }
  // Reached when the text held nothing but brackets and line ends, such as "[]" alone.
  if (parsed.record.fields.isEmpty())
    throw GdtFormatError(QStringLiteral("No valid GDT fields found in content"));
  return parsed;
}

}  // namespace tirva
