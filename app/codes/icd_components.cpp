/*
 * Splits an entry text into a base code, a certainty letter and a side letter. Letters standing
 * alone are taken first, then those attached to the end of the code, and each slot keeps the first
 * letter it gets.
 */
#include "app/codes/icd_components.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace tirva {

namespace {

bool isCertainty(QChar letter) {
  return QStringView(u"GVAZ").contains(letter);
}

bool isSide(QChar letter) {
  return QStringView(u"RLB").contains(letter);
}

// Takes `letter` as certainty or side when it is one and that slot is still free.
bool take(QChar letter, IcdComponents& components) {
  if (isCertainty(letter) && !components.sicherheit) {
    components.sicherheit = QString(letter);
    return true;
  }
  if (isSide(letter) && !components.seite) {
    components.seite = QString(letter);
    return true;
  }
  return false;
}

}  // namespace

IcdComponents IcdComponents::fromEntryText(const QString& text) {
  IcdComponents components;
  QString spaced = text.trimmed();
  // A plus sign separates like a space, so "H66.9+G" gives two tokens.
  spaced.replace(u'+', u' ');
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  const QStringList tokens = spaced.trimmed().split(whiteSpace, Qt::SkipEmptyParts);
  if (tokens.isEmpty()) return components;
  QString base = tokens.first();
  for (qsizetype index = 1; index < tokens.size(); ++index) {
    if (tokens[index].size() == 1) take(tokens[index][0].toUpper(), components);
  }
  while (base.size() > 2 && take(base.back().toUpper(), components)) base.chop(1);
  // From "J30.1GR" the loop takes R as side, then G as certainty, and stops at "1", leaving
  // "J30.1". It never shortens a base of two characters.
  components.baseCode = base.trimmed();
  return components;
}

}  // namespace tirva
