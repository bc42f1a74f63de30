#pragma once

#include "app/core/value_record.h"

#include <QList>
#include <QString>

namespace tirva {

// One line's content of a GDT file: a field identifier (four digits in practice) and a value.
struct GDTField {
  QString fieldId;
  QString value;

  QString toString() const;  // "GDTField(3000: 4711)"
  auto fields() const { return std::tuple(field(u"fieldId", fieldId), field(u"value", value)); }
  friend size_t qHash(const GDTField& record, size_t seed = 0) { return recordHash(record, seed); }
  bool operator==(const GDTField&) const = default;
};

// The fields of one file, in order.
struct GDTRecord {
  QList<GDTField> fields;

  QString toString() const;  // "GDTRecord(5 fields)"
  bool operator==(const GDTRecord&) const = default;
};

size_t qHash(const GDTRecord& record, size_t seed = 0);

// A GDT reader takes a line length of exactly three digits.
inline constexpr int kMaxGdtLineBytes = 999;

// The field as lines of a file: length (three digits, leading zeros), field id, value, CR LF.
// The length counts the whole line in bytes of the file's encoding: UTF-8 bytes when `utf8`,
// else UTF-16 code units (one byte each in ISO-8859-1 and code page 850). Every "*" of the
// value is removed, and every CR and LF of id or value becomes a blank, since either would
// start a new line for the reader. A line that would pass kMaxGdtLineBytes is split into
// lines of the same field id, each at the last blank that fits (the blank goes), else at
// the last whole character. Throws ExportArgumentError for a field id that leaves no room.
QString formatGdtLine(const GDTField& field, bool utf8);

// The lines of every field, one after the other.
QString formatGdtRecord(const GDTRecord& record, bool utf8);

}  // namespace tirva
