#pragma once

#include <QString>
#include <QStringView>

namespace tirva {

// Whether `c` may not come into the program from outside (a launch link, a GDT field): a control
// character (C0, DEL and C1, U+0085 among them), a format character (the direction marks
// U+200E/F, embeddings and overrides U+202A-E, isolates U+2066-9, the zero-width characters, the
// byte-order mark and every other character of Unicode's category Cf), a line or paragraph
// separator (U+2028/9) or half of a surrogate pair on its own. Such a character turns what the
// screen shows around (a birth date read backwards) or breaks one value over two lines.
bool isRefusedOutsideCharacter(char32_t c);

// Whether `text` holds a character that `isRefusedOutsideCharacter` refuses.
bool containsRefusedCharacter(QStringView text);

// The number of code points of `text`: a character above U+FFFF counts once, not as its two
// UTF-16 units.
qsizetype codePointCount(QStringView text);

// `text` without the characters that `isRefusedOutsideCharacter` refuses, a tab kept when
// `keepTab`; `removed` is increased by the number of code points left out.
QString withoutRefusedCharacters(QStringView text, bool keepTab, qsizetype& removed);

}  // namespace tirva
