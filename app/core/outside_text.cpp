/*
 * Walks UTF-16 text one code point at a time to test, count or filter it by Unicode category. The
 * three text functions share one walker, which hands its visitor each code point with its length
 * in units, so a surrogate pair is never split.
 */
#include "app/core/outside_text.h"

#include <QChar>

namespace tirva {

namespace {

// Calls `visit(codePoint, utf16Units)` for every code point of `text`; a lone surrogate is one
// code point of its own.
template <typename Visit>
void forEachCodePoint(QStringView text, Visit visit) {
  for (qsizetype i = 0; i < text.size();) {
    const QChar unit = text[i];
    // The size check guards the read of i + 1. A high surrogate at the very end goes to the else
    // branch as a lone unit.
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      visit(QChar::surrogateToUcs4(unit, text[i + 1]), qsizetype{2});
      i += 2;
    } else {
      visit(char32_t{unit.unicode()}, qsizetype{1});
      ++i;
    }
  }
}

}  // namespace

bool isRefusedOutsideCharacter(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
      return true;
    default:
      return false;
  }
}

bool containsRefusedCharacter(QStringView text) {
  bool refused = false;
  forEachCodePoint(
      text, [&](char32_t c, qsizetype) { refused = refused || isRefusedOutsideCharacter(c); });
  return refused;
}

qsizetype codePointCount(QStringView text) {
  qsizetype count = 0;
  forEachCodePoint(text, [&](char32_t, qsizetype) { ++count; });
  return count;
}

QString withoutRefusedCharacters(QStringView text, bool keepTab, qsizetype& removed) {
  QString kept;
  kept.reserve(text.size());
  qsizetype at = 0;
  forEachCodePoint(text, [&](char32_t c, qsizetype units) {
    if (isRefusedOutsideCharacter(c) && !(keepTab && c == U'\t'))
      ++removed;
    else
      kept.append(text.mid(at, units));
    // Advances past refused characters too, since `at` must stay the UTF-16 index of the next code
    // point for mid to copy the right units.
    at += units;
  });
  return kept;
}

}  // namespace tirva
