/*
 * Holds the plain decisions and text edits behind a send, without state of its own. The mode
 * checks build on each other, and the added lines are applied to copies in sequence, history first
 * and recommendation second. The name comparison and the ICD text turn raw field values into what
 * the confirmation needs.
 */
#include "app/consultation/send/send_handover.h"

#include "app/config/automation_modes.h"
#include "app/consultation/screen/record_button.h"
#include "app/patients/patient_name_key.h"
#include "app/recording/form/code_list_text.h"

#include <QHashFunctions>
#include <QStringList>

namespace tirva {

namespace {

QString withLine(const QString& field, const QString& line) {
  return field.isEmpty() ? line : field + u'\n' + line;
}

QString comparisonKey(const QString& name) {
  return patientNameKey(name).toLower().trimmed();
}

}  // namespace

bool isDirectTransferMode(const QString& mode) {
  return isFileTransferMode(mode) || mode == QLatin1String("api") ||
         mode == QLatin1String("word_com");
}

bool isNonSequenceMode(const QString& mode) {
  return isDirectTransferMode(mode) || mode == QLatin1String("cdp");
}

PatientFormData appendToHistory(const QString& line, const PatientFormData& form, bool enabled) {
  // The search covers the whole history, even the inside of a longer line, so applying the same
  // line twice adds it once. An empty line counts as contained and adds nothing.
  if (!enabled || form.history.contains(line)) return form;
  PatientFormData copy = form;
  // With history "A" and line "B" the copy holds "A\nB"; an empty history gives just "B", without
  // a leading line break.
  copy.history = withLine(form.history, line);
  return copy;
}

PatientFormData appendToRecommendation(const QString& line, const PatientFormData& form) {
  if (form.recommendation.contains(line)) return form;
  PatientFormData copy = form;
  copy.recommendation = withLine(form.recommendation, line);
  return copy;
}

PatientFormData SendLines::applyTo(const PatientFormData& form, const AppStrings& strings) const {
  PatientFormData sent = appendToHistory(
      strings.tr(QStringLiteral("conversation.patientConsentText")), form, consentGiven);
  if (!showDuration) return sent;
  const QString duration =
      translateWithParams(strings, QStringLiteral("conversation.durationText"),
                          {{QStringLiteral("duration"), formatDuration(elapsed)}});
  // Builds on the copy that may already carry the consent line. A different elapsed time usually
  // gives a different text, which is then added beside an older duration line.
  return appendToRecommendation(duration, sent);
}

bool patientNamesMatch(const QString& screenName, const std::optional<QString>& practiceName) {
  // Blank names are refused first; otherwise two blank names would compare as equal and pass as a
  // match.
  if (!practiceName || screenName.trimmed().isEmpty() || practiceName->trimmed().isEmpty())
    return false;
  return comparisonKey(screenName) == comparisonKey(*practiceName);
}

QString icdLine(const QString& icd, const AppStrings& strings) {
  if (icd.trimmed().isEmpty()) return strings.tr(QStringLiteral("ui.noIcdCodes"));
  const QList<BillingCodeEntry> entries = parseCodeEntries(icd);
  // Text that yields no entries is shown as typed rather than hidden. Entries with the codes I10
  // and E11 give "AD: I10,E11".
  if (entries.isEmpty()) return icd;
  QStringList codes;
  for (const BillingCodeEntry& entry : entries) codes.append(entry.code);
  return QStringLiteral("AD: ") + codes.join(u',');
}

}  // namespace tirva
