#include "app/detection/window_title_patterns.h"

#include "app/detection/ecma_regex.h"

#include <QList>
#include <QRegularExpression>

namespace tirva {

namespace {

// The sets as they were written, in ECMAScript syntax; each pattern with whether it ignores case.
struct TitlePattern {
  QString source;
  bool caseInsensitive;
};

QList<QRegularExpression> compile(const QList<TitlePattern>& patterns) {
  QList<QRegularExpression> compiled;
  for (const TitlePattern& pattern : patterns)
    compiled << ecma::regex(pattern.source, pattern.caseInsensitive);
  return compiled;
}

const QList<QRegularExpression>& patternsOf(const QString& patternSet) {
  // The text between a closing parenthesis and "Alter:".
  const TitlePattern beforeAge{QStringLiteral(R"(\)\s+(.+?)\s+Alter:)"), false};
  // Names of any script with hyphens and both apostrophes, words separated by white space.
  const QString nameWords = QStringLiteral(R"([\p{L}\-'’]+(?:\s+[\p{L}\-'’]+)*)");
  static const QList<QRegularExpression> a = compile({
      {QStringLiteral(
           R"(([^,]+,\s*[^,]+)(?:,\s*\*\d{1,2}\.\d{1,2}\.\d{4})?\s*(?:\(\d+\s*J\)|\bAlter:))"),
       true},
      beforeAge,
  });
  static const QList<QRegularExpression> b = compile({
      {QStringLiteral(R"(([A-Za-zäöüßÄÖÜ\-]+),\s*([A-Za-zäöüßÄÖÜ\-]+))"), false},
      beforeAge,
  });
  static const QList<QRegularExpression> c = compile({
      {u'(' + nameWords + QStringLiteral(R"(),\s*()") + nameWords +
           QStringLiteral(R"().{0,24}?(\d{1,2}\.\d{1,2}\.(?:19|20)\d{2}))"),
       true},
      {u'(' + nameWords + QStringLiteral(R"(),\s*([\p{L}\-'’]+))"), true},
      beforeAge,
  });
  if (patternSet == QLatin1String("C")) return c;
  if (patternSet == QLatin1String("B")) return b;
  return a;
}

// The text one pattern takes from the title, by its number of groups.
std::optional<QString> textOf(const QRegularExpressionMatch& match, int groups) {
  QStringList parts;
  for (int group = 1; group <= groups; ++group) {
    if (!match.hasCaptured(group)) return std::nullopt;
    parts << ecma::trimmed(match.captured(group));
  }
  if (groups == 1 && parts.front().isEmpty()) return std::nullopt;
  return parts.join(groups == 3 ? QStringLiteral(" | ") : QStringLiteral(", "));
}

}  // namespace

std::optional<QString> parseWindowTitlePatient(const QString& title, const QString& patternSet) {
  static const QRegularExpression trailingDate =
      ecma::regex(QStringLiteral(R"(\s+\d{1,2}\.\d{1,2}\.\d{4}$)"));
  for (const QRegularExpression& pattern : patternsOf(patternSet)) {
    const QRegularExpressionMatch match = pattern.match(title);
    if (!match.hasMatch()) continue;
    const int groups = pattern.captureCount();
    const std::optional<QString> text = textOf(match, groups);
    if (!text) continue;
    // A full identifier keeps its birth date; any other text loses a date at its end.
    if (groups == 3) return text;
    const QString name = ecma::trimmed(QString(*text).remove(trailingDate));
    return name.isEmpty() ? std::nullopt : std::optional(name);
  }
  return std::nullopt;
}

}  // namespace tirva
