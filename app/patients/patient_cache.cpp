/*
 * Keeps three hashes in step so that a patient's name and id can be found without decrypting
 * again. An add fills the ciphertext and name-key hashes together, and a removal empties both and
 * leaves a deletion mark that holds off later adds for a while. Ids are found through the
 * normalized key, names through the exact ciphertext.
 */
#include "app/patients/patient_cache.h"

#include "app/patients/patient_name_key.h"
#include "app/platform/base/clock.h"
#include "app/platform/base/log.h"

#include <QSet>

namespace tirva {

namespace {

constexpr qint64 kReAddBlockMs = 5000;

void logCache(const QString& text) {
  logInfo(QStringLiteral("[PATIENT_CACHE] ") + text);
}

}  // namespace

QString patientCacheKey(const QString& identifier) {
  return patientNameKey(identifier).toLower();
}

PatientCache::PatientCache(Clock& clock) : clock_(clock) {}

void PatientCache::add(const QString& patientId, const QString& ciphertext,
                       const QString& identifier) {
  const auto deleted = deletedAtMs_.constFind(patientId);
  if (deleted != deletedAtMs_.constEnd()) {
    // The mark blocks at 4999 ms and no longer at 5000 ms. It is dropped only by the next add
    // after that or by a clear, not by a timer.
    const qint64 elapsed = clock_.elapsedMs() - *deleted;
    if (elapsed < kReAddBlockMs) {
      logCache(QStringLiteral("BLOCKED: Skipping add for recently deleted patient %1 (deleted "
                              "%2ms ago)")
                   .arg(patientId)
                   .arg(elapsed));
      return;
    }
    deletedAtMs_.erase(deleted);
  }
  identifiersByCiphertext_.insert(ciphertext, identifier);
  // A second patient with the same name key replaces the first one's id here, so the size counts
  // distinct name keys, not ciphertexts.
  idsByNameKey_.insert(patientCacheKey(identifier), patientId);
  logCache(QStringLiteral("Added patient ID: %1. Total cached: %2").arg(patientId).arg(size()));
}

std::optional<QString> PatientCache::lookup(const QString& identifier) const {
  const auto found = idsByNameKey_.constFind(patientCacheKey(identifier));
  const bool hit = found != idsByNameKey_.constEnd();
  logCache(QStringLiteral("Lookup: %1 (cache size: %2)")
               .arg(hit ? QStringLiteral("Found ID ") + *found : QStringLiteral("Not found"))
               .arg(size()));
  return hit ? std::optional<QString>(*found) : std::nullopt;
}

std::optional<QString> PatientCache::decryptedName(const QString& ciphertext) const {
  const auto found = identifiersByCiphertext_.constFind(ciphertext);
  return found != identifiersByCiphertext_.constEnd() ? std::optional<QString>(*found)
                                                      : std::nullopt;
}

void PatientCache::remove(const QString& patientId) {
  logCache(QStringLiteral("Removing patient from cache: ") + patientId);
  // Marked before the search, so an id that was never cached is blocked from being added as well.
  deletedAtMs_.insert(patientId, clock_.elapsedMs());
  QSet<QString> removedKeys;
  // The hash is keyed by name, so finding an id means walking it whole; one id may stand under
  // several names. Erasing returns the next entry, hence no increment in that branch.
  for (auto it = idsByNameKey_.begin(); it != idsByNameKey_.end();) {
    if (*it == patientId) {
      removedKeys.insert(it.key());
      it = idsByNameKey_.erase(it);
    } else {
      ++it;
    }
  }
  if (removedKeys.isEmpty()) {
    logCache(QStringLiteral("WARNING: Patient ID not found in cache"));
  } else {
    // Compared by cache key: the stored identifiers are the texts as typed, not name keys.
    const qsizetype removed =
        identifiersByCiphertext_.removeIf([&](QHash<QString, QString>::iterator entry) {
          return removedKeys.contains(patientCacheKey(entry.value()));
        });
    logCache(QStringLiteral("Removed %1 entries from encryptedToDecrypted").arg(removed));
  }
  logCache(QStringLiteral("Cache removal complete. Remaining cached patients: %1").arg(size()));
}

void PatientCache::clear() {
  logCache(QStringLiteral("Clearing entire patient cache"));
  logCache(QStringLiteral("Previous cache size: %1 patients").arg(size()));
  identifiersByCiphertext_.clear();
  idsByNameKey_.clear();
  // With the marks gone, a patient deleted a second ago can be added again at once.
  deletedAtMs_.clear();
  ++generation_;
  logCache(QStringLiteral("Cache cleared"));
}

}  // namespace tirva
