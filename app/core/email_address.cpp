/*
 * Checks a typed address against one anchored pattern and picks the field's message from the
 * result.
 */
#include "app/core/email_address.h"

#include <QRegularExpression>

namespace tirva {

bool isEmailAddress(const QString& text) {
  if (text.isEmpty()) return true;
  // Letters beyond ASCII that addresses may carry, in both parts.
  static const QString wide =
      QStringLiteral("\\x{00A0}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFEF}");
  static const QString atom = QStringLiteral("[A-Z0-9!#$%&'*+\\-/=?^_`{|}~") + wide + "]+";
  static const QString local = "(?:" + atom + "(?:\\." + atom + ")*|\"(?:[^\"\\\\]|\\\\.)*\")";
  static const QString edge = "[A-Z0-9" + wide + "]";
  static const QString lastEdge = "[A-Z" + wide + "]";
  static const QString inner = "[A-Z0-9" + wide + "\\-._~]*";
  static const QString label = edge + "(?:" + inner + edge + ")?";
  static const QString lastLabel = lastEdge + "(?:" + inner + lastEdge + ")?";
  static const QRegularExpression pattern(
      "\\A" + local + "@(?:" + label + "\\.)+" + lastLabel + "\\z",
      QRegularExpression::CaseInsensitiveOption);
  return pattern.match(text).hasMatch();
}

QString emailFieldError(const QString& text) {
  // Has to come first, since isEmailAddress accepts the empty text.
  if (text.isEmpty()) return QStringLiteral("E-Mail ist erforderlich");
  if (!isEmailAddress(text)) return QStringLiteral("Geben Sie eine gültige E-Mail-Adresse ein");
  return {};
}

}  // namespace tirva
