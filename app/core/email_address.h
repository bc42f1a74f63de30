#pragma once

#include <QString>

namespace tirva {

// Whether `text`, exactly as typed, has the form of an e-mail address (letter case ignored).
// The empty text passes: the required-field rule reports it.
bool isEmailAddress(const QString& text);

// The fixed German message of the e-mail field of the registration and reset screens, or the
// empty text when the field is valid.
QString emailFieldError(const QString& text);

}  // namespace tirva
