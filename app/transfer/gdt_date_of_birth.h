#pragma once

#include <QString>

// The dates of birth as the GDT-style exports write them (field 3103: DDMMYYYY).
namespace tirva {

// "display" (contains "."), "gdt10" or "gdt8" (ten or eight characters that read as a whole
// number), otherwise "unknown".
QString detectDobFormat(const QString& text);

// DD.MM.YYYY as DDMMYYYY; ten characters without "." give their first eight, eight stay.
// Throws ExportArgumentError with the fixed texts of the format, component, day, month and
// year checks (in that order).
QString displayDobToGdt(const QString& text);

// The value of field 3103: a display date converted (its failures fail the export), a
// ten-digit one cut to eight, anything else unchanged.
QString gdtDateOfBirth(const QString& text);

}  // namespace tirva
