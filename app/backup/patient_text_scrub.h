#pragma once

#include <QString>

namespace tirva {

// Replaces what can identify a patient in a recorded text, in this order: a number of four or
// more digits in parentheses by "(000000)", a date of the 1900s or 2000s by "01.01.1900", and a
// name written "last names, first name" (letters of any script, hyphens, apostrophes) by
// "Tervanko, Max". A short number such as "(123)" stays.
QString scrubPatientText(const QString& text);

}  // namespace tirva
