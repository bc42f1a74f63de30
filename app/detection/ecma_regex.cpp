/*
 * Rewrites patterns written for ECMAScript for Qt's engine, in one pass over their characters.
 * regex() sends its pattern through translatePattern(), and trimmed() uses regex() in turn, so
 * white space means the same in all three.
 */
#include "app/detection/ecma_regex.h"

namespace tirva::ecma {

namespace {

// The members of ECMAScript's \s, written for a character class of Qt's engine.
constexpr QLatin1StringView kSpaceMembers(
    R"(\t\n\x{0B}\f\r \x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF})");
constexpr QLatin1StringView kNotLineEnd(R"([^\n\r\x{2028}\x{2029}])");

}  // namespace

QString translatePattern(const QString& pattern) {
  QString translated;
  bool inClass = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // An escape is consumed as a pair, so an escaped dot, bracket or final dollar stays literal.
    if (c == u'\\' && i + 1 < pattern.size()) {
      const QChar escaped = pattern[++i];
      // Inside a class the bare members are added without brackets of their own: [\s,] becomes one
      // class with the members and the comma.
      if (escaped == u's')
        translated += inClass ? QString(kSpaceMembers) : u'[' + kSpaceMembers + u']';
      else
        translated += QString(c) + escaped;
      continue;
    }
    if (inClass) {
      if (c == u']') inClass = false;
      translated += c;
    } else if (c == u'[') {
      inClass = true;
      translated += c;
    } else if (c == u'.') {
      translated += kNotLineEnd;
    } else if (c == u'$' && i + 1 == pattern.size()) {
      translated += QStringLiteral("\\z");
    } else {
      translated += c;
    }
  }
  return translated;
}

QRegularExpression regex(const QString& pattern, bool caseInsensitive) {
  return QRegularExpression(translatePattern(pattern),
                            caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                            : QRegularExpression::NoPatternOption);
}

QString trimmed(const QString& text) {
  // Compiled on the first call and kept; remove() works on a copy of the text.
  static const QRegularExpression edges = regex(QStringLiteral(R"(^\s+|\s+$)"));
  return QString(text).remove(edges);
}

}  // namespace tirva::ecma
