/*
 * Holds the open letters of the picker, filters them by the search text and closes with the chosen
 * one or with none. The rows for the dialog and the lookup of a chosen row both go through
 * shown(), so a row number always refers to the filtered list. A new search text announces
 * changed, which makes the dialog read the rows again.
 */
#include "app/connectors/word/word_letter_picker_state.h"

#include "app/core/search_filter.h"

#include <QVariantMap>

namespace tirva {

QString letterCandidateLabel(const QString& patientIdentifier) {
  QStringList parts = patientIdentifier.split(u'|');
  for (QString& part : parts) part = part.trimmed();
  // Parts beyond the third are not shown: "A | B | C | D" is labelled "A, B · geb. C".
  if (parts.size() < 3 || parts.contains(QString())) return patientIdentifier;
  return parts[0] + QStringLiteral(", ") + parts[1] + QStringLiteral(" · geb. ") + parts[2];
}

WordLetterPickerState::WordLetterPickerState(QList<WordImportCandidate> candidates, QObject* parent)
    : QObject(parent), candidates_(std::move(candidates)) {}

void WordLetterPickerState::setSearchText(const QString& text) {
  if (text == searchText_) return;
  searchText_ = text;
  emit changed();
}

QList<WordImportCandidate> WordLetterPickerState::shown() const {
  return filterBySearchQuery(candidates_, searchText_, [](const WordImportCandidate& entry) {
    return letterCandidateLabel(entry.patientIdentifier) + u' ' +
           entry.templateName.value_or(QString());
  });
}

QVariantList WordLetterPickerState::rows() const {
  QVariantList rows;
  for (const WordImportCandidate& entry : shown()) {
    rows << QVariantMap{{QStringLiteral("label"), letterCandidateLabel(entry.patientIdentifier)},
                        {QStringLiteral("templateName"), entry.templateName.value_or(QString())},
                        {QStringLiteral("hasTemplate"), entry.templateName.has_value()}};
  }
  return rows;
}

void WordLetterPickerState::choose(int row) {
  // The list is filtered afresh, so the row counts against the search text of this moment.
  const QList<WordImportCandidate> letters = shown();
  if (row < 0 || row >= letters.size()) return;
  if (outcome_.close(letters[row])) emit closed();
}

void WordLetterPickerState::dismiss() {
  // An empty outcome tells the waiting import that no letter was chosen.
  if (outcome_.close(std::nullopt)) emit closed();
}

}  // namespace tirva
