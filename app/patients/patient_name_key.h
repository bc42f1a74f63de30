#pragma once

#include <QString>

namespace tirva {

// The normalised form by which patient identifiers are compared: "Müller, Jürgen 5.3.1980"
// becomes "Müller | Jürgen | 5.3.1980"; a text that already holds "|" and no ", " stays as it
// is; any other ", " becomes "|". Callers lower-case the result.
QString patientNameKey(const QString& identifier);

}  // namespace tirva
