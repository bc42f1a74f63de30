#include "app/transfer/gdt_import_parser.h"

#include "app/platform/log.h"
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

[[noreturn]] void failOnLine(const QString& head, const QString& line) {
  throw GdtFormatError(head + QStringLiteral(" Content: \"") + shownLine(line) + QLatin1Char('"'),
                       head + QStringLiteral(" Content: \"[redacted]\""));
}

bool isThreeDigits(QStringView text) {
  return text.size() == 3 &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool hasControlCharacter(QStringView text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f;
  });
}

}  // namespace

QString decodeGdtImportText(const QByteArray& bytes, const QString& encoding) {
  if (encoding == QLatin1String("iso-8859-1")) return QString::fromLatin1(bytes);
  if (encoding == Ibm850Codec::kName) return Ibm850Codec::decode(bytes);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError())
    throw GdtFormatError(
        QStringLiteral("GDT file is not valid UTF-8 (check the encoding setting)"));
  return text;
}

bool gdtImportCountsUtf8Bytes(const QString& encoding) {
  return encoding != QLatin1String("iso-8859-1") && encoding != Ibm850Codec::kName;
}

GDTField parseGdtLine(const QString& line, bool utf8Bytes) {
  if (line.size() < kMinLineLength)
    failOnLine(QStringLiteral("GDT line too short: expected at least 7 chars (LLLFKKKK), got %1.")
                   .arg(line.size()),
               line);
  const QStringView prefix = QStringView(line).left(3);
  if (!isThreeDigits(prefix))
    failOnLine(QStringLiteral("Invalid length prefix \"%1\" (not a number).").arg(prefix), line);
  const int declared = prefix.toInt();
  const qsizetype actual = (utf8Bytes ? line.toUtf8().size() : line.size()) + 2;
  const QString fieldId = line.mid(3, 4);
  if (declared != actual)
    failOnLine(QStringLiteral("Length mismatch on field %1: declared=%2, actual=%3. This may "
                              "indicate encoding issues (file uses ISO-8859-1 but read as "
                              "UTF-8).")
                   .arg(fieldId)
                   .arg(declared)
                   .arg(actual),
               line);
  const QString value = line.mid(kMinLineLength);
  if (hasControlCharacter(line))
    failOnLine(QStringLiteral("Control character in field %1.").arg(fieldId), line);
  return GDTField{fieldId, value};
}

GDTRecord parseGdtContent(const QString& content, bool utf8Bytes) {
  if (content.isEmpty()) throw GdtFormatError(QStringLiteral("GDT content is empty"));
  QString text = content;
  text.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
  GDTRecord record;
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    try {
      record.fields.append(parseGdtLine(line, utf8Bytes));
    } catch (const GdtFormatError& error) {
      logWarning(QStringLiteral("GDT parsing error: ") + error.logText());
      throw;
    }
  }
  if (record.fields.isEmpty())
    throw GdtFormatError(QStringLiteral("No valid GDT fields found in content"));
  return record;
}

}  // namespace tirva
