/*
 * Turns the finished export text into the bytes of the file, with one path per encoding. The name
 * is compared exactly, and whatever matches neither of the first two takes the ISO-8859-1 path.
 */
#include "app/transfer/export_text_encoding.h"

#include "app/transfer/export_argument_error.h"
#include "app/transfer/ibm850_codec.h"

#include <QStringEncoder>

namespace tirva {

namespace {

// Pads to four hexadecimal digits: 0x141 gives "U+0141".
QString codePoint(char16_t unit) {
  return QStringLiteral("U+%1").arg(unsigned(unit), 4, 16, QLatin1Char('0')).toUpper();
}

QByteArray strictUtf8(const QString& text) {
  QStringEncoder encoder(QStringEncoder::Utf8);
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) {
    throw ExportArgumentError(
        QStringLiteral("The export text contains an unpaired surrogate that utf-8 cannot encode"));
  }
  return bytes;
}

QByteArray strictLatin1(const QString& text) {
  for (const QChar unit : text) {
    // Checked for the whole text first, because toLatin1() does not report what it cannot carry:
    // U+00E4 passes, U+20AC throws.
    if (unit.unicode() > 0xFF) {
      throw ExportArgumentError(
          QStringLiteral("The export text contains a character that iso-8859-1 cannot encode (") +
          codePoint(unit.unicode()) + u')');
    }
  }
  return text.toLatin1();
}

}  // namespace

QByteArray encodeExportText(const QString& text, const QString& encoding) {
  if (encoding == kUtf8Encoding) return strictUtf8(text);
  if (encoding == Ibm850Codec::kName) return Ibm850Codec::encode(text);
  return strictLatin1(text);
}

}  // namespace tirva
