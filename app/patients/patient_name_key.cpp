#include "app/patients/patient_name_key.h"

#include <QRegularExpression>

namespace tirva {

namespace {

// "Last, First d.m.yyyy". White space is what ECMAScript's "\s" matches, Unicode spaces
// included, as in the stored format's other readers. One pattern per thread: an import keys
// thousands of names on several threads at once.
const QRegularExpression& nameWithBirthDate() {
  static const QString space = QStringLiteral(
      R"([\s\x{00A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])");
  thread_local const QRegularExpression pattern(QStringLiteral("^([^|,]+),") + space +
                                                QStringLiteral("*([^|,]+?)") + space +
                                                QStringLiteral(R"(+(\d{1,2}\.\d{1,2}\.\d{4})$)"));
  return pattern;
}

}  // namespace

QString patientNameKey(const QString& identifier) {
  const QString separator = QStringLiteral(", ");
  if (identifier.contains(QLatin1Char('|')) && !identifier.contains(separator)) return identifier;
  // Trimmed first, so "$" cannot match before a final line break.
  const QRegularExpressionMatch match = nameWithBirthDate().match(identifier.trimmed());
  if (match.hasMatch()) {
    return match.captured(1).trimmed() + QStringLiteral(" | ") + match.captured(2).trimmed() +
           QStringLiteral(" | ") + match.captured(3);
  }
  if (identifier.contains(separator))
    return QString(identifier).replace(separator, QStringLiteral("|"));
  return identifier;
}

}  // namespace tirva
