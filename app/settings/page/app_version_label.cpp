/*
 * Shortens a version for display by splitting it at "+" and then at the dots, and returns the
 * input itself when it does not fit that shape.
 */
#include "app/settings/page/app_version_label.h"

#include <QStringList>

#include <algorithm>

namespace tirva {

namespace {

bool isNumber(const QString& text) {
  // all_of is true for empty text, hence the separate test.
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString appVersionLabel(const QString& version) {
  if (!version.contains(QLatin1Char('+'))) return version;
  const QStringList pieces = version.split(QLatin1Char('+'));
  // Only the piece right after the first "+" counts: "1.4.0+25+x" gives build 25.
  const QString build = pieces.at(1).isEmpty() ? QStringLiteral("0") : pieces.at(1);
  const QStringList numbers = pieces.first().split(QLatin1Char('.'));
  if (numbers.size() < 2 || !isNumber(numbers.at(0)) || !isNumber(numbers.at(1))) return version;
  return numbers.at(0) + QLatin1Char('.') + numbers.at(1) + QLatin1Char('.') + build;
}

}  // namespace tirva
