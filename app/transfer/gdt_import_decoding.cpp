/*
 * Chooses the encoding of an import file from what its bytes show, then decodes the whole file
 * with it. The UTF-8 test comes first and settles the matter for plain ASCII and for multi-byte
 * text. For other bytes the file's own field 9206 is looked up, and where it disagrees with the
 * setting the patient names decide between the two. These lookups work on raw bytes, since there
 * is no text before an encoding is chosen.
 */
#include "app/transfer/gdt_import_decoding.h"

#include "app/transfer/gdt_import_parser.h"
#include "app/transfer/ibm850_codec.h"

#include <QByteArrayView>
#include <QList>

#include <algorithm>
#include <optional>

namespace tirva {

namespace {

const QString kUtf8Name = QStringLiteral("utf-8");
const QString kLatin1Name = QStringLiteral("iso-8859-1");

enum class Utf8Evidence { asciiOnly, multiByte, invalid };

// One bad sequence makes the whole file invalid. The "ü" of a name is the byte FC in ISO-8859-1,
// which is no lead byte, and 81 in code page 850, a trailing byte without a lead, so either ends
// the walk at once.
Utf8Evidence utf8Evidence(const QByteArray& bytes) {
  bool multiByte = false;
  for (qsizetype at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // C0 and C1 could only start overlong forms, and F5 and above would lie beyond U+10FFFF, so
    // they count as no lead byte.
    const int trailing = lead >= 0xC2 && lead <= 0xDF   ? 1
                         : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                        : -1;
    if (trailing < 0) return Utf8Evidence::invalid;
    for (int next = 1; next <= trailing; ++next) {
      if (at + next == bytes.size()) return Utf8Evidence::multiByte;  // cut by the writer
      if ((static_cast<unsigned char>(bytes[at + next]) & 0xC0) != 0x80)
        return Utf8Evidence::invalid;
    }
    multiByte = true;
    at += trailing + 1;
  }
  return multiByte ? Utf8Evidence::multiByte : Utf8Evidence::asciiOnly;
}

// The values of the lines with `fieldId`, as bytes: field ids and lengths are ASCII in every
// encoding the import reads.
QList<QByteArray> rawValues(const QByteArray& bytes, QByteArrayView fieldId) {
  // A line is three characters of length, four of field id, then the value: "0143101Meier" gives
  // "Meier" for 3101. The length is skipped, not checked; the line break alone ends a value.
  constexpr qsizetype kValueStart = 7;
  QList<QByteArray> values;
  for (qsizetype start = 0; start < bytes.size();) {
    qsizetype end = bytes.indexOf("\r\n", start);
    // The last line may lack its line break; start then moves past the end and the loop stops.
    if (end < 0) end = bytes.size();
    const QByteArrayView line = QByteArrayView(bytes).sliced(start, end - start);
    if (line.size() >= kValueStart && line.sliced(3, 4) == fieldId)
      values.append(line.sliced(kValueStart).toByteArray());
    start = end + 2;
  }
  return values;
}

// Only the first 9206 counts. Without one, or with a value other than "2" or "3", there is no
// declaration and the setting stands.
std::optional<QString> declaredEncoding(const QByteArray& bytes) {
  const QList<QByteArray> values = rawValues(bytes, "9206");
  if (values.isEmpty()) return std::nullopt;
  const QByteArray value = values.first().trimmed();
  if (value == "2") return Ibm850Codec::kName;
  if (value == "3") return kLatin1Name;
  return std::nullopt;
}

// All surnames come first, then all first names. The joining blank is ASCII, so it cannot sway the
// letter test.
QByteArray nameBytes(const QByteArray& bytes) {
  return (rawValues(bytes, "3101") + rawValues(bytes, "3102")).join(' ');
}

// The sign of a wrong encoding: the byte 81 is "ü" in code page 850 but a control character in
// ISO-8859-1, and FC is "ü" in ISO-8859-1 but a superscript three in code page 850. ASCII
// characters pass whatever they are, and so does empty text.
bool lettersOnlyBeyondAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() < 0x80 || c.isLetter(); });
}

}  // namespace

GdtImportText decodeGdtImportFile(const QByteArray& bytes, const QString& configuredEncoding) {
  const auto readAs = [&bytes](const QString& encoding, QString note) {
    return GdtImportText{decodeGdtImportText(bytes, encoding), encoding, std::move(note)};
  };
  switch (utf8Evidence(bytes)) {
    // ASCII bytes read the same in these encodings, so a 9206 that disagrees is neither looked up
    // nor noted.
    case Utf8Evidence::asciiOnly:
      return readAs(configuredEncoding, {});
    case Utf8Evidence::multiByte:
      return readAs(kUtf8Name, configuredEncoding == kUtf8Name
                                   ? QString()
                                   : QStringLiteral("the file is UTF-8 (multi-byte sequences), "
                                                    "the encoding setting is ") +
                                         configuredEncoding);
    case Utf8Evidence::invalid:
      break;
  }
  const std::optional<QString> declared = declaredEncoding(bytes);
  if (!declared || *declared == configuredEncoding) return readAs(configuredEncoding, {});
  const QString disagreement = QStringLiteral("field 9206 names %1, the encoding setting is %2")
                                   .arg(*declared, configuredEncoding);
  const QByteArray names = nameBytes(bytes);
  const QString declaredNames = decodeGdtImportText(names, *declared);
  const bool declaredPlausible = lettersOnlyBeyondAscii(declaredNames);
  // Bytes that are no UTF-8 cannot be read in a UTF-8 setting: only the field's reading is left.
  if (configuredEncoding != kUtf8Name) {
    const QString configuredNames = decodeGdtImportText(names, configuredEncoding);
    const bool configuredPlausible = lettersOnlyBeyondAscii(configuredNames);
    // Equal readings leave nothing to garble in the names, so the field wins even when neither
    // reading is all letters.
    if (configuredNames == declaredNames || (declaredPlausible && !configuredPlausible))
      return readAs(*declared, disagreement);
    if (configuredPlausible && !declaredPlausible)
      return readAs(configuredEncoding,
                    disagreement + QStringLiteral("; the names read as letters only in the "
                                                  "setting's encoding, which is kept"));
  } else if (declaredPlausible) {
    return readAs(*declared, disagreement);
  }
  // Reached when both readings differ and are equally plausible, as with the byte D2, which is "Ò"
  // in ISO-8859-1 and "Ê" in code page 850, or when no usable reading is all letters. Refusing the
  // file is better than importing a wrong name.
  throw GdtFormatError(QStringLiteral("Character set unclear: ") + disagreement +
                       QStringLiteral(", and the names read differently; check the encoding "
                                      "setting"));
}

}  // namespace tirva
