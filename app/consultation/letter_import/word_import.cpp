/*
 * Keeps at most one letter import and hands it out once, to the patient it matches.
 */
#include "app/consultation/letter_import/word_import.h"

#include "app/patients/patient_cache.h"

namespace tirva {

void WordImportNotifier::setPending(PendingLetterImport import) {
  pending_ = std::move(import);
  emit pendingChanged();
}

std::optional<PendingLetterImport> WordImportNotifier::consumeForPatient(
    const QString& patientId, const QStringList& candidates) {
  if (!pending_) return std::nullopt;
  bool matches = false;
  // A patient id decides alone: when it differs, the names are not tried.
  if (!pending_->patientId.isEmpty()) {
    matches = pending_->patientId == patientId;
  } else {
    const QString letterKey = patientCacheKey(pending_->patientIdentifier);
    for (const QString& candidate : candidates) {
      if (!candidate.trimmed().isEmpty() && patientCacheKey(candidate) == letterKey) {
        matches = true;
        break;
      }
    }
  }
  if (!matches) return std::nullopt;
  // Empties pending_ while returning it, so a second call gets none; pendingChanged is not
  // emitted.
  return std::exchange(pending_, std::nullopt);
}

}  // namespace tirva
