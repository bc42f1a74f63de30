/*
 * Splits a placeholder into a name and an optional index and throws at the first rule it breaks.
 * The expression reader only strips the braces and leaves the rest to the reference reader. The
 * name is not checked, so "[0]" gives an empty name with index 0.
 */
#include "app/config/placeholder_expression.h"

#include <QRegularExpression>

namespace tirva {

PlaceholderReference parsePlaceholderReference(const QString& inner) {
  const qsizetype open = inner.indexOf(u'[');
  if (open < 0) return {inner, std::nullopt};
  // Searching from the end makes "a[1][2]" yield the index text "1][2", which is then refused as
  // no number.
  const qsizetype close = inner.lastIndexOf(u']');
  if (close <= open) {
    throw PlaceholderFormatError(
        QStringLiteral("Invalid array notation - missing or misplaced closing bracket"));
  }
  static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
  const QString indexText = inner.mid(open + 1, close - open - 1);
  bool fits = false;
  const qint64 index = indexText.toLongLong(&fits);
  // The conversion alone would accept spaces around the digits, so the pattern is needed too;
  // `fits` refuses numbers beyond 64 bits.
  if (!wholeNumber.match(indexText).hasMatch() || !fits) {
    throw PlaceholderFormatError(QStringLiteral("Array index must be a number"));
  }
  if (index < 0)
    throw PlaceholderFormatError(QStringLiteral("Array index must be a positive number"));
  return {inner.left(open), index};
}

PlaceholderReference parsePlaceholderExpression(const QString& expression) {
  if (!expression.startsWith(u'{') || !expression.endsWith(u'}') || expression.size() < 2) {
    throw PlaceholderFormatError(
        QStringLiteral("Expression must be wrapped in curly braces: {placeholder}"));
  }
  const QString inner = expression.mid(1, expression.size() - 2);
  if (inner.isEmpty()) throw PlaceholderFormatError(QStringLiteral("Empty expression content"));
  return parsePlaceholderReference(inner);
}

}  // namespace tirva
