/*
 * Renders fields as GDT lines of a three-digit length, the field id, the value and CR LF, where
 * the length covers the whole line in bytes. A value too long for one line continues on further
 * lines with the same field id, cut at a blank where there is one. Byte counts are worked out from
 * UTF-16 units without encoding the text, so the utf8 flag must match the encoding the text is
 * later written in.
 */
#include "app/transfer/gdt_field.h"

#include "app/transfer/export_argument_error.h"

#include <QHash>

namespace tirva {

namespace {

// Three digits of length and CR LF.
constexpr int kLineOverhead = 5;
// Room for at least one character of up to four UTF-8 bytes.
constexpr int kMinValueRoom = 4;

// A line break inside a field would end its line early and contradict the stated length. CR LF
// becomes two blanks.
QString withoutLineBreaks(QString text) {
  text.replace(u'\r', u' ');
  text.replace(u'\n', u' ');
  return text;
}

struct Character {
  qsizetype units;  // UTF-16 code units
  int bytes;        // in the file's encoding
};

// The character at `index`; a surrogate pair counts as one, so a split never halves it.
Character characterAt(QStringView text, qsizetype index, bool utf8) {
  const QChar unit = text[index];
  if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
    return {2, utf8 ? 4 : 2};
  }
  if (!utf8) return {1, 1};
  const char16_t code = unit.unicode();
  // The UTF-8 sizes by code point: "a" takes one byte, U+00E4 two and U+20AC three.
  return {1, code < 0x80 ? 1 : code < 0x800 ? 2 : 3};
}

// The text is a view into the cleaned value, which must stay alive and unchanged while its pieces
// are in use.
struct Piece {
  QStringView text;
  int bytes;
};

// The longest start of `value` that fits in `room` bytes.
Piece fittingStart(QStringView value, int room, bool utf8) {
  qsizetype end = 0;
  int bytes = 0;
  while (end < value.size()) {
    const Character next = characterAt(value, end, utf8);
    // Stops before the character that would overflow: in UTF-8 with room for 2 bytes, "a" followed
    // by U+00E4 yields just "a" and 1 byte.
    if (bytes + next.bytes > room) break;
    bytes += next.bytes;
    end += next.units;
  }
  return {value.first(end), bytes};
}

int encodedSize(QStringView text, bool utf8) {
  int bytes = 0;
  for (qsizetype index = 0; index < text.size();) {
    const Character next = characterAt(text, index, utf8);
    bytes += next.bytes;
    index += next.units;
  }
  return bytes;
}

// The length includes its own three digits and the line end: id "3101" with "Muster" is 5 + 4 + 6
// = 15, written as "0153101Muster".
QString line(const QString& fieldId, int idBytes, Piece piece) {
  return QString::number(kLineOverhead + idBytes + piece.bytes).rightJustified(3, u'0') + fieldId +
         piece.text.toString() + QStringLiteral("\r\n");
}

}  // namespace

QString GDTField::toString() const {
  return QStringLiteral("GDTField(") + fieldId + QStringLiteral(": ") + value + u')';
}

QString GDTRecord::toString() const {
  return QStringLiteral("GDTRecord(%1 fields)").arg(fields.size());
}

size_t qHash(const GDTRecord& record, size_t seed) {
  return qHashRange(record.fields.begin(), record.fields.end(), seed);
}

QString formatGdtLine(const GDTField& field, bool utf8) {
  const QString fieldId = withoutLineBreaks(field.fieldId);
  QString value = withoutLineBreaks(field.value);
  // Removed before measuring, so asterisks count neither towards the length nor towards the room.
  value.remove(u'*');
  const int idBytes = encodedSize(fieldId, utf8);
  const int room = kMaxGdtLineBytes - kLineOverhead - idBytes;
  // With this minimum, at least one character fits in each round, so the loop below moves forward.
  if (room < kMinValueRoom) {
    throw ExportArgumentError(QStringLiteral("GDT field id is too long: %1 bytes").arg(idBytes));
  }
  QString lines;
  QStringView rest = value;
  while (true) {
    const Piece start = fittingStart(rest, room, utf8);
    // An empty value ends here at once and gives one line with the id and no text.
    if (start.text.size() == rest.size()) return lines + line(fieldId, idBytes, start);
    // Looks one unit beyond the fitting start, so a blank directly after it lets the whole start
    // stand. That unit exists because the start is shorter than the rest. A blank at index 0 is
    // not used, as it would give an empty line.
    const qsizetype blank = rest.first(start.text.size() + 1).lastIndexOf(u' ');
    if (blank > 0) {
      const QStringView text = rest.first(blank);
      lines += line(fieldId, idBytes, {text, encodedSize(text, utf8)});
      // The blank at the cut is dropped. If it was the last character, nothing remains and no
      // empty line follows.
      rest = rest.sliced(blank + 1);
      if (rest.isEmpty()) return lines;
    } else {
      lines += line(fieldId, idBytes, start);
      rest = rest.sliced(start.text.size());
    }
  }
}

QString formatGdtRecord(const GDTRecord& record, bool utf8) {
  QString text;
  for (const GDTField& field : record.fields) text += formatGdtLine(field, utf8);
  return text;
}

}  // namespace tirva
