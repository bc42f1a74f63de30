/*
 * Turns version texts into four numbers and ranks them against the running build.
 */
#include "app/core/app_version.h"

#include <QStringList>

namespace tirva {

namespace {

// A missing piece or one that is not a decimal number counts as 0.
int numberAt(const QStringList& pieces, qsizetype index) {
  if (index >= pieces.size()) return 0;
  bool ok = false;
  const int value = pieces.at(index).toInt(&ok, 10);
  return ok ? value : 0;
}

}  // namespace

AppVersion parseAppVersion(const QString& text) {
  if (text.contains(QLatin1Char('+'))) {
    const QStringList plus = text.split(QLatin1Char('+'));
    const QStringList dots = plus.first().split(QLatin1Char('.'));
    return {numberAt(dots, 0), numberAt(dots, 1), numberAt(dots, 2), numberAt(plus, 1)};
  }
  const QStringList dots = text.split(QLatin1Char('.'));
  // A text without a dot, such as "7", gives four zeros rather than major 7.
  if (dots.size() < 2) return {};
  // "1.4.7" reads as 1, 4, 0, 7 and ranks below 1.4.0+25: the first three numbers tie and 7 is
  // less than 25.
  return {numberAt(dots, 0), numberAt(dots, 1), 0, numberAt(dots, 2)};
}

int compareWithCurrentVersion(const QString& text) {
  const auto order = parseAppVersion(text) <=> parseAppVersion(kAppVersionText);
  return order > 0 ? 1 : (order < 0 ? -1 : 0);
}

}  // namespace tirva
