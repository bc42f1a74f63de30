/*
 * Checks the address against one anchored pattern and formats the time sent day first.
 */
#include "app/consultation/report_email/report_email.h"

#include <QHashFunctions>
#include <QRegularExpression>

namespace tirva {

bool isValidReportEmail(const QString& text) {
  static const QRegularExpression rule(
      QStringLiteral(R"(^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)"));
  // Blanks around the address are accepted here, so a caller has to trim the text itself before
  // using it.
  return rule.match(text.trimmed()).hasMatch();
}

QString reportSentTimeText(const QDateTime& sentAt) {
  return sentAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

}  // namespace tirva
