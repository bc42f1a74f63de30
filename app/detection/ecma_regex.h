#pragma once

#include <QRegularExpression>
#include <QString>

// The detection's patterns were written for ECMAScript regular expressions. Qt's engine reads
// the same syntax but means three things differently, which these helpers translate:
// - `\s` is ECMAScript white space: also the no-break spaces, the other Unicode spaces, the
//   line and paragraph separators and the byte-order mark (Qt's is ASCII only);
// - `.` stops at every ECMAScript line end (\n, \r, U+2028, U+2029), not at \n alone;
// - a final `$` is the end of the text, not also the place before a final line break.
// `\d` and `\b` stay ASCII in both; `\p{L}` and case-insensitive matching work on Unicode in
// Qt's engine as in ECMAScript's Unicode mode.
namespace tirva::ecma {

// The pattern with `\s`, `.` and a final `$` rewritten as above.
QString translatePattern(const QString& pattern);

QRegularExpression regex(const QString& pattern, bool caseInsensitive = false);

// Without ECMAScript white space at either end (String.prototype.trim).
QString trimmed(const QString& text);

}  // namespace tirva::ecma
