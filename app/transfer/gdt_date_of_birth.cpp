/*
 * Brings a date of birth into the form of field 3103, going by the shape of the text:
 * detectDobFormat() classifies it and gdtDateOfBirth() converts, cuts or passes it on accordingly.
 * The ranges of day, month and year are checked only for a date with dots. Failures carry a
 * second, redacted text beside the one that quotes the date.
 */
#include "app/transfer/gdt_date_of_birth.h"

#include "app/transfer/export_argument_error.h"

#include <QStringList>

namespace tirva {

namespace {

bool readsAsWholeNumber(const QString& text) {
  bool ok = false;
  text.toLongLong(&ok);
  return ok;
}

// The texts quote the date of birth; their log form does not.
[[noreturn]] void invalid(const QString& start, const QString& quoted, const QString& end = {}) {
  throw ExportArgumentError(start + quoted + end, start + QStringLiteral("[redacted]") + end);
}

// The part as a number within [low, high], else the failure "Invalid <what> in DOB: <part>".
void requireRange(const QString& part, int low, int high, const char* what) {
  bool ok = false;
  const int number = part.toInt(&ok);
  if (!ok || number < low || number > high) {
    invalid(QStringLiteral("Invalid %1 in DOB: ").arg(QLatin1String(what)), part);
  }
}

}  // namespace

QString detectDobFormat(const QString& text) {
  if (text.contains(u'.')) return QStringLiteral("display");
  if (text.size() == 10 && readsAsWholeNumber(text)) return QStringLiteral("gdt10");
  if (text.size() == 8 && readsAsWholeNumber(text)) return QStringLiteral("gdt8");
  return QStringLiteral("unknown");
}

QString displayDobToGdt(const QString& text) {
  // This branch serves direct callers; gdtDateOfBirth() comes here only with a text that has a
  // dot.
  if (!text.contains(u'.')) {
    if (text.size() == 10) return text.left(8);
    if (text.size() == 8) return text;
  }
  const QStringList parts = text.split(u'.');
  // A text without a dot and of another length arrives here as a single part and fails too.
  if (parts.size() != 3) {
    invalid(QStringLiteral("Invalid display DOB format: expected DD.MM.YYYY, got \""), text,
            QStringLiteral("\""));
  }
  // Fixed lengths make the joined result eight characters long: "01.02.1980" gives "01021980",
  // while "1.2.1980" is refused.
  if (parts[0].size() != 2 || parts[1].size() != 2 || parts[2].size() != 4) {
    invalid(QStringLiteral("Invalid display DOB component lengths: expected DD.MM.YYYY, got \""),
            text, QStringLiteral("\""));
  }
  requireRange(parts[0], 1, 31, "day");
  requireRange(parts[1], 1, 12, "month");
  requireRange(parts[2], 1900, 2100, "year");
  return parts.join(QString());
}

QString gdtDateOfBirth(const QString& text) {
  const QString kind = detectDobFormat(text);
  if (kind == QLatin1String("display")) return displayDobToGdt(text);
  if (kind == QLatin1String("gdt10")) return text.left(8);
  return text;
}

}  // namespace tirva
