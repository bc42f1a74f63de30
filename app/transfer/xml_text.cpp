/*
 * Makes arbitrary UTF-16 text fit to stand inside an XML 1.0 file. One pass walks the code units,
 * copies surrogate pairs whole, drops what XML forbids and escapes the rest. The one-line variant
 * turns line breaks into blanks and then takes the same path.
 */
#include "app/transfer/xml_text.h"

namespace tirva {

namespace {

// A UTF-16 unit that is a whole character XML 1.0 allows; surrogates are not, alone.
bool isXmlCharacterUnit(char16_t unit) {
  return unit == 0x9 || unit == 0xA || unit == 0xD || (unit >= 0x20 && unit <= 0xD7FF) ||
         (unit >= 0xE000 && unit <= 0xFFFD);
}

void appendEscaped(QString& out, QChar unit) {
  switch (unit.unicode()) {
    case u'&':
      out += QLatin1String("&amp;");
      break;
    case u'<':
      out += QLatin1String("&lt;");
      break;
    case u'>':
      out += QLatin1String("&gt;");
      break;
    case u'"':
      out += QLatin1String("&quot;");
      break;
    case u'\'':
      out += QLatin1String("&apos;");
      break;
    default:
      out += unit;
  }
}

}  // namespace

QString escapeXmlText(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype index = 0; index < text.size(); ++index) {
    const QChar unit = text[index];
    // The bound is checked before the next unit is read; a high surrogate at the very end fails
    // the test below and is dropped.
    if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
      out += unit;
      out += text[++index];  // every pair is a character XML allows
    } else if (isXmlCharacterUnit(unit.unicode())) {
      appendEscaped(out, unit);
    }
  }
  return out;
}

QString escapeXmlLine(QString text) {
  // Each unit is replaced by itself, so CR LF becomes two blanks.
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return escapeXmlText(text);
}

}  // namespace tirva
