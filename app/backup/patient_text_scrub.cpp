/*
 * Runs three replacements over a copy of the text; each placeholder matches its own pattern, so it
 * is replaced by itself when scrubbed again.
 */
#include "app/backup/patient_text_scrub.h"

#include <QRegularExpression>

namespace tirva {

QString scrubPatientText(const QString& text) {
  static const QRegularExpression kPatientNumber(QStringLiteral("\\((\\d{4,})\\)"));
  static const QRegularExpression kBirthDate(
      QStringLiteral("\\d{1,2}\\.\\d{1,2}\\.(?:19|20)\\d{2}"));
  // Words directly before the comma belong to the match: "Patient Muster, Anna" becomes "Tervanko,
  // Max" as a whole.
  static const QRegularExpression kName(
      QStringLiteral("[\\p{L}\\-'\u2019]+(?:\\s+[\\p{L}\\-'\u2019]+)*,\\s*[\\p{L}\\-'\u2019]+"),
      QRegularExpression::UseUnicodePropertiesOption);
  QString scrubbed = text;
  scrubbed.replace(kPatientNumber, QStringLiteral("(000000)"));
  scrubbed.replace(kBirthDate, QStringLiteral("01.01.1900"));
  scrubbed.replace(kName, QStringLiteral("Tervanko, Max"));
  return scrubbed;
}

}  // namespace tirva
