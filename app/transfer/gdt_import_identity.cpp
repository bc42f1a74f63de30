/*
 * Draws the patient's identity, the insurance type and a key for the import from a parsed record.
 * Fields are looked up by id and the first one found counts. The identity needs all four of its
 * fields, and its date goes through the formatter, which hands back what it cannot read. Log lines
 * tell what went wrong without the patient's data.
 */
#include "app/transfer/gdt_import_identity.h"

#include "app/patients/patient_name_key.h"
#include "app/platform/base/log.h"

#include <QCryptographicHash>

namespace tirva {

namespace {

// A missing field gives none and a field without content gives an empty string; callers that care
// must test both.
std::optional<QString> firstValue(const GDTRecord& record, QLatin1String fieldId) {
  for (const GDTField& field : record.fields)
    if (field.fieldId == fieldId) return field.value;
  return std::nullopt;
}

// The dates are patient data: the lines name the failing part, never its value.
std::optional<int> number(QStringView text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  // toInt also takes a sign, so "+1" or "-1" would pass as a day or month without the digit test.
  if (!ok || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
    return std::nullopt;
  return value;
}

}  // namespace

QString GDTDateFormatter::format(const QString& value) {
  // Ten characters let "01.03.1985" through to the parts below, where the month is read as ".0"
  // and fails, so the value comes back as it was.
  if (value.size() != 8 && value.size() != 10) {
    logWarning(QStringLiteral("GDTDateFormatter: Invalid GDT DOB length: %1 (expected 8 or 10)")
                   .arg(value.size()));
    return value;
  }
  const QStringView text(value);
  // "01031985" gives 1, 3 and 1985 and ends as "01.03.1985".
  const std::optional<int> day = number(text.mid(0, 2));
  const std::optional<int> month = number(text.mid(2, 2));
  const std::optional<int> year = number(text.mid(4, 4));
  if (!day || !month || !year) {
    logWarning(QStringLiteral("GDTDateFormatter: Error formatting DOB: a part is not a number"));
    return value;
  }
  const auto invalid = [&](const char* part) {
    logWarning(QStringLiteral("GDTDateFormatter: Invalid %1: [redacted]").arg(QLatin1String(part)));
    return value;
  };
  if (*day < 1 || *day > 31) return invalid("day");
  if (*month < 1 || *month > 12) return invalid("month");
  if (*year < 1900 || *year > 2100) return invalid("year");
  // Cut from the text and not built from the numbers, which would lose the leading zeros.
  return value.left(2) + QLatin1Char('.') + value.mid(2, 2) + QLatin1Char('.') + value.mid(4, 4);
}

bool hasGdtPatientIdentity(const GDTRecord& record) {
  for (const char* fieldId : {"3101", "3102", "3103", "3000"}) {
    const std::optional<QString> value = firstValue(record, QLatin1String(fieldId));
    if (!value || value->isEmpty()) return false;
  }
  return true;
}

QString gdtPatientIdentity(const GDTRecord& record) {
  // The lambda below dereferences its lookup unchecked and relies on this test covering the same
  // four fields.
  if (!hasGdtPatientIdentity(record)) return {};
  const auto value = [&](const char* fieldId) {
    return *firstValue(record, QLatin1String(fieldId));
  };
  // A date that could not be formatted goes in unchanged, so it does not empty the identity.
  return QStringList{value("3101"), value("3102"), GDTDateFormatter::format(value("3103")),
                     value("3000")}
      .join(QStringLiteral(" | "));
}

std::optional<QString> gdtInsuranceType(const GDTRecord& record) {
  const std::optional<QString> value = firstValue(record, QLatin1String("8609"));
  if (!value) return std::nullopt;
  const QString code = value->trimmed().toUpper();
  const bool isPrivate = code == QLatin1String("P") || code == QLatin1String("X");
  // Logged only when the field is there. The code itself is left out, but the type derived from it
  // is shown.
  logInfo(QStringLiteral("GDTFileWatcherService: Field 8609 = \"[redacted]\" -> insuranceType: ") +
          (isPrivate ? QStringLiteral("Privat") : QStringLiteral("GKV (default)")));
  return isPrivate ? std::optional<QString>(QStringLiteral("Privat")) : std::nullopt;
}

// The same patient with the same content gives the same key again; a single changed character in
// the content gives another hash.
QString gdtPayloadKey(const QString& identity, const QString& content) {
  return patientNameKey(identity).toLower() + QLatin1Char('|') +
         QString::fromLatin1(
             QCryptographicHash::hash(content.toUtf8(), QCryptographicHash::Sha1).toHex());
}

}  // namespace tirva
