/*
 * Prepares text and JSON bodies for the Duria service in one of four encodings. A casefile text
 * first passes through encodeForDuria, then the finished JSON through duriaBodyBytes, and
 * duriaCharset gives the matching charset name; all three must be given the same encoding, or the
 * service reads other characters than were meant.
 */
#include "app/connectors/rest/duria_text_encoding.h"

#include <QStringView>

#include <array>
#include <optional>

namespace tirva {

namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F; zero where the code page assigns none.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Below 0x80 and from 0xA0 to 0xFF the code page equals Unicode, so the code point is the byte.
// The rest is searched in the table: U+201E stands at index 4 and gives 0x84. A control such as
// U+0081 is not found and gives none.
std::optional<char> windows1252Byte(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
    return static_cast<char>(codePoint);
  for (std::size_t i = 0; i < kWindows1252High.size(); ++i) {
    if (kWindows1252High[i] != 0 && kWindows1252High[i] == codePoint)
      return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

QByteArray asciiEscaped(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar unit : text) {
    if (unit.unicode() < 128) {
      bytes.append(static_cast<char>(unit.unicode()));
    } else {
      bytes.append("\\u");
      bytes.append(QByteArray::number(unit.unicode(), 16).rightJustified(4, '0'));
    }
  }
  return bytes;
}

template <typename ByteOf>
QByteArray perCodePoint(const QString& text, ByteOf byteOf) {
  QByteArray bytes;
  bytes.reserve(text.size());
  // Going through UCS-4 joins surrogate pairs first, so an emoji gives one "?" and not two.
  for (const char32_t codePoint : text.toUcs4()) bytes.append(byteOf(codePoint).value_or('?'));
  return bytes;
}

}  // namespace

DuriaTextEncoding duriaTextEncodingFromJsonValue(const QString& jsonValue) {
  return kDuriaTextEncodings.fromStored(jsonValue).value_or(DuriaTextEncoding::utf8AsLatin1);
}

QString duriaTextEncodingLabel(DuriaTextEncoding encoding) {
  switch (encoding) {
    case DuriaTextEncoding::utf8AsLatin1:
      return QStringLiteral("UTF-8 doppelt kodiert (Duria-Standard)");
    case DuriaTextEncoding::asciiEscaped:
      return QStringLiteral("ASCII (JSON \\u-Escapes)");
    case DuriaTextEncoding::latin1:
      return QStringLiteral("ISO-8859-1 (Latin-1)");
    case DuriaTextEncoding::windows1252:
      return QStringLiteral("Windows-1252 (ANSI)");
  }
  return {};
}

QString duriaCharset(DuriaTextEncoding encoding) {
  switch (encoding) {
    case DuriaTextEncoding::latin1:
      return QStringLiteral("iso-8859-1");
    case DuriaTextEncoding::windows1252:
      return QStringLiteral("windows-1252");
    case DuriaTextEncoding::utf8AsLatin1:
    case DuriaTextEncoding::asciiEscaped:
      // Both modes send pure ASCII bytes, so no charset has to be named for them.
      break;
  }
  return {};
}

QString encodeForDuria(DuriaTextEncoding encoding, const QString& text) {
  if (encoding != DuriaTextEncoding::utf8AsLatin1) return text;
  return QString::fromLatin1(text.toUtf8());
}

QByteArray duriaBodyBytes(DuriaTextEncoding encoding, const Json& body) {
  const QString json = toJsonText(body);
  switch (encoding) {
    case DuriaTextEncoding::utf8AsLatin1:
    case DuriaTextEncoding::asciiEscaped:
      return asciiEscaped(json);
    case DuriaTextEncoding::latin1:
      return perCodePoint(json, [](char32_t codePoint) -> std::optional<char> {
        if (codePoint < 256) return static_cast<char>(codePoint);
        return std::nullopt;
      });
    case DuriaTextEncoding::windows1252:
      return perCodePoint(json, windows1252Byte);
  }
  return {};
}

}  // namespace tirva
