/*
 * Breaks CSS selectors into pieces for display by pattern matching, without parsing them as CSS.
 * It builds a short name, a list of nesting steps and a kind for a single step; the steps no
 * longer tell which combinator stood between them.
 */
#include "app/browser_record/selector_steps.h"

#include <QRegularExpression>

namespace tirva {

namespace {

constexpr int kWholeLimit = 60;
constexpr int kHeadLength = 30;
constexpr int kTailLength = 20;

// "prefix + group 1 + suffix" of the first `count` matches of `pattern` in `text`.
void collect(QStringList& pieces, const QRegularExpression& pattern, const QString& text, int count,
             const QString& prefix, const QString& suffix = {}) {
  QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
  for (int taken = 0; taken < count && matches.hasNext(); ++taken)
    pieces << prefix + matches.next().captured(1) + suffix;
}

}  // namespace

QString shortSelectorName(const QString& selector) {
  static const QRegularExpression kId(QStringLiteral("#([a-zA-Z0-9_-]+)"));
  static const QRegularExpression kClass(QStringLiteral("\\.([a-zA-Z0-9_-]+)"));
  static const QRegularExpression kAttribute(QStringLiteral("\\[([^\\]]+)\\]"));
  QStringList pieces;
  // Pieces are grouped by kind, not by position: "div.row > input#age[name=a]" becomes "#age .row
  // [name=a]".
  collect(pieces, kId, selector, 1, QStringLiteral("#"));
  collect(pieces, kClass, selector, 3, QStringLiteral("."));
  collect(pieces, kAttribute, selector, 2, QStringLiteral("["), QStringLiteral("]"));
  if (!pieces.isEmpty()) return pieces.join(u' ');
  if (selector.size() <= kWholeLimit) return selector;
  return selector.left(kHeadLength) + QStringLiteral("...") + selector.right(kTailLength);
}

QStringList splitSelectorSteps(const QString& selector) {
  static const QRegularExpression kSeparator(QStringLiteral("(?:>|\\s+)"));
  QStringList steps;
  // In "a > b" each space and the ">" match separately, giving "a", "", "", "b", so empty pieces
  // are dropped.
  for (const QString& piece : selector.split(kSeparator))
    if (const QString step = piece.trimmed(); !step.isEmpty()) steps << step;
  return steps;
}

QString selectorStepKind(const QString& step) {
  // The first fitting test decides: "input[type=text]:focus" is "attribute", and "div.row" is
  // "element" because a class counts only at the start.
  if (step.startsWith(u'#')) return QStringLiteral("id");
  if (step.startsWith(u'.')) return QStringLiteral("class");
  if (step.contains(u'[')) return QStringLiteral("attribute");
  if (step.contains(u':')) return QStringLiteral("pseudo");
  return QStringLiteral("element");
}

}  // namespace tirva
