#include "app/patients/existing_patient_lookup.h"

#include "app/patients/parallel_map.h"
#include "app/patients/patient_name_crypto.h"
#include "app/patients/patient_rows_reader.h"
#include "app/patients/patient_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/base/off_thread.h"
#include "app/platform/hosted/hosted_client.h"

#include <QSet>

#include <memory>

namespace tirva {

namespace {

void logLookup(const QString& text) {
  logInfo(QStringLiteral("PatientImportService: ") + text);
}

void logFetch(const QString& text) {
  logInfo(QStringLiteral("[PATIENT_IMPORT] ") + text);
}

// The stored rows read from the download, their names ready for decrypting.
struct ReadRows {
  ReadRows(QStringList ids, const QStringList& ciphertexts)
      : ids(std::move(ids)), names(ciphertexts) {}
  QStringList ids;
  NameBatch names;
};

// Decrypts every stored name and compares its key with the identifier's: the id of the last row
// with the same key (a later row replaces an earlier one), on the worker that decrypts.
StoredPatientMatch compareStoredNames(const ReadRows& rows,
                                      const std::optional<QByteArray>& masterKey,
                                      const QString& wantedKey) {
  StoredPatientMatch match;
  const QList<NameDecryption> names = rows.names.decrypt(masterKey, match.decryptionFailures);
  // The keys on several threads as well (a pattern per name); a failure text is no name: it must
  // never match an identifier.
  const QList<QString> nameKeys = mapInParallel<QString>(names.size(), [&names](qsizetype i) {
    const NameDecryption& name = names.at(i);
    return name.ok() && name.hasName() ? patientCacheKey(name.identifier) : QString();
  });
  QSet<QString> keys;
  keys.reserve(names.size());
  for (qsizetype i = 0; i < names.size(); ++i) {
    const NameDecryption& name = names.at(i);
    if (!name.ok()) {
      match.failures.append(
          QStringLiteral("Failed to decrypt patient %1: %2").arg(rows.ids.at(i), name.failure));
      continue;
    }
    if (!name.hasName()) continue;
    const QString& key = nameKeys.at(i);
    if (key == wantedKey) match.patientId = rows.ids.at(i);
    keys.insert(key);
  }
  match.storedNames = keys.size();
  return match;
}

}  // namespace

QCoro::Task<std::optional<QString>> ExistingPatientLookup::findExistingPatient(QString identifier) {
  if (const std::optional<QString> cached = identity_.cache().lookup(identifier)) {
    logLookup(QStringLiteral("CACHE HIT - Patient found in cache: ") + *cached);
    co_return cached;
  }
  logLookup(QStringLiteral("CACHE MISS - fetching and decrypting all patients..."));
  const StoredPatientMatch match = co_await matchStoredPatients(patientCacheKey(identifier));
  if (match.storedNames == 0) {
    logLookup(QStringLiteral("No existing patients to compare against"));
    co_return std::nullopt;
  }
  if (!match.patientId) {
    logLookup(QStringLiteral("DECRYPT-MATCH MISS - New patient will be created"));
    co_return std::nullopt;
  }
  const QString patientId = *match.patientId;
  logLookup(QStringLiteral("DECRYPT-MATCH HIT - Found existing patient: ") + patientId);
  co_await warmCache(patientId, identifier);
  co_return patientId;
}

QCoro::Task<> ExistingPatientLookup::warmCache(QString patientId, QString identifier) {
  PatientCache& cache = identity_.cache();
  const quint64 generation = cache.generation();
  try {
    HostedQuery query = client_.from(QStringLiteral("patients"))
                            .select(QStringLiteral("patientnumber"))
                            .eq(QStringLiteral("id"), Json(patientId));
    const Json row = co_await query.single(kQueryLimit);
    const Json& ciphertext = row.at("patientnumber");
    if (!ciphertext.is_string())
      throw DatabaseError({}, QStringLiteral("patientnumber is no text"));
    // A sign-out meanwhile emptied the cache for good; nothing of the old session goes back.
    if (cache.generation() != generation) co_return;
    cache.add(patientId, ciphertext.get<QString>(), identifier);
    logLookup(QStringLiteral("Cache warmed for patient ") + patientId);
  } catch (...) {
    logLookup(QStringLiteral("Failed to warm cache: ") + describeError(std::current_exception()));
  }
}

QCoro::Task<StoredPatientMatch> ExistingPatientLookup::matchStoredPatients(QString wantedKey) {
  StoredPatientMatch none;
  try {
    const std::optional<HostedUser> user = client_.auth().currentUser();
    if (!user) {
      logFetch(QStringLiteral("Cannot fetch patients without user ID"));
      co_return none;
    }
    const std::optional<QString> passwordHash =
        co_await identity_.credentials().passwordHashIfStored();
    if (!passwordHash) {
      logFetch(QStringLiteral("Cannot decrypt without password"));
      co_return none;
    }
    HostedQuery query = client_.from(QStringLiteral("patients"))
                            .select(QStringLiteral("id, patientnumber"))
                            .eq(QStringLiteral("user_id"), Json(user->id));
    QByteArray answer;
    try {
      answer = co_await query.executeText(kQueryLimit);
    } catch (const TimeoutError&) {
      logFetch(QStringLiteral("Supabase query timed out after 5s"));
      co_return none;
    }
    // Thousands of rows: read, decrypted and compared on workers, which also free them, so that
    // the work of the UI thread for one import does not grow with the number of stored
    // patients. Each task is named before it is awaited (GCC 12, see runOffThread).
    QCoro::Task<std::shared_ptr<const ReadRows>> reading =
        runOffThread([answer = std::move(answer)] {
          StoredPatientRows rows = readPatientRows(answer);
          return std::make_shared<const ReadRows>(std::move(rows.ids), rows.ciphertexts);
        });
    std::shared_ptr<const ReadRows> rows = co_await std::move(reading);
    if (rows->ids.isEmpty()) {
      logFetch(QStringLiteral("No existing patients found"));
      co_return none;
    }
    std::optional<QByteArray> masterKey;
    if (rows->names.anyReadable())
      masterKey = co_await identity_.crypto().batchMasterKey(*passwordHash);
    QCoro::Task<StoredPatientMatch> matching =
        runOffThread([rows = std::move(rows), masterKey, wantedKey = std::move(wantedKey)] {
          return compareStoredNames(*rows, masterKey, wantedKey);
        });
    StoredPatientMatch match = co_await std::move(matching);
    for (const QString& failure : match.decryptionFailures)
      logWarning(QStringLiteral("Decryption error: ") + failure);
    for (const QString& failure : match.failures) logFetch(failure);
    logFetch(QStringLiteral("Successfully decrypted %1 patient names").arg(match.storedNames));
    co_return match;
  } catch (...) {
    logFetch(QStringLiteral("Error fetching/decrypting patients: ") +
             describeError(std::current_exception()));
  }
  co_return none;
}

}  // namespace tirva
