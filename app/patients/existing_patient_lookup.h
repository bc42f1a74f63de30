#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class HostedClient;
class PatientIdentity;
class SharedMasterKey;
struct PatientIdSpan;
struct SpanMatch;

// What the comparison of the stored patients with one identifier found.
struct StoredPatientMatch {
  std::optional<QString> patientId;  // the last row whose name key is the identifier's
  qsizetype storedNames = 0;         // the distinct name keys that decrypted
  QStringList decryptionFailures;    // the log texts of names that did not decrypt, in order
  QStringList failures;              // the lookup's log lines for them ("Failed to decrypt ...")
};

// Finds the row of a patient that is already stored, by the identifier read from outside.
// The identifier is stored only as ciphertext, so no database filter can find it: the patient
// cache is asked first, and on a miss every patient of the signed-in user is downloaded and
// decrypted and the name keys are compared; a match warms the cache. The download comes in
// spans of ids at once, so that the server's work, the reading and the decryption of the spans
// overlap. Never throws; log lines carry patient ids and counts, never an identifier.
class ExistingPatientLookup {
public:
  static constexpr std::chrono::milliseconds kQueryLimit{5000};

  ExistingPatientLookup(HostedClient& client, PatientIdentity& identity)
      : client_(client), identity_(identity) {}

  // The id of the stored patient with the identifier's name key; none for a new patient.
  QCoro::Task<std::optional<QString>> findExistingPatient(QString identifier);

private:
  // Every stored patient of the user downloaded, decrypted and compared with `wantedKey` (a name
  // key, `patientCacheKey`) on workers; the UI thread's share does not grow with their number.
  // Nothing found on every failure.
  QCoro::Task<StoredPatientMatch> matchStoredPatients(QString wantedKey);
  // One span's rows downloaded, read, decrypted and compared on workers; its failure is kept in
  // the answer, so that every span ends before the lookup decides.
  QCoro::Task<SpanMatch> matchSpan(QString userId, PatientIdSpan span, QString wantedKey,
                                   std::shared_ptr<SharedMasterKey> masterKey);
  QCoro::Task<> warmCache(QString patientId, QString identifier);

  HostedClient& client_;
  PatientIdentity& identity_;
};

}  // namespace tirva
