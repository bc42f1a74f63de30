#pragma once

#include "app/transfer/gdt_field.h"

#include <QString>

#include <optional>

// What the import takes from a parsed GDT record.
namespace tirva {

// A date of birth of field 3103 as DD.MM.YYYY: eight characters DDMMYYYY, or ten of which
// the last two are ignored; anything else (also a value already written with points) is
// answered unchanged, with a log line that carries no part of the date.
struct GDTDateFormatter {
  static QString format(const QString& value);
};

// "Surname | First name | DD.MM.YYYY | number" from the first fields 3101, 3102, 3103 and
// 3000; empty when any of them is missing or empty.
QString gdtPatientIdentity(const GDTRecord& record);
// Whether gdtPatientIdentity is not empty; writes no log line (a worker asks it).
bool hasGdtPatientIdentity(const GDTRecord& record);

// "Privat" when field 8609 holds "P" or "X" (blanks around and case ignored); none for any
// other value or without the field (statutory insurance).
std::optional<QString> gdtInsuranceType(const GDTRecord& record);

// The key of one import: the identity's comparison form in lower case, "|", and the SHA-1 of
// the content's UTF-8 bytes in lower-case hexadecimal.
QString gdtPayloadKey(const QString& identity, const QString& content);

}  // namespace tirva
