#include "app/patients/existing_patient_lookup.h"

#include "app/patients/patient_rows_reader.h"
#include "app/patients/patient_services.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/base/off_thread.h"
#include "app/platform/hosted/hosted_client.h"

#include <memory>

namespace tirva {

namespace {

void logLookup(const QString& text) {
  logInfo(QStringLiteral("PatientImportService: ") + text);
}

void logFetch(const QString& text) {
  logInfo(QStringLiteral("[PATIENT_IMPORT] ") + text);
}

struct KeyedPatients {
  QHash<QString, QString> idsByKey;
  QStringList failures;  // the log lines of names that did not decrypt
};

// Name key (lower-cased) to patient id; a later row replaces an earlier one with the same key.
KeyedPatients keyedPatients(const QStringList& ids, const QList<NameDecryption>& names) {
  KeyedPatients keyed;
  keyed.idsByKey.reserve(names.size());
  for (qsizetype i = 0; i < names.size(); ++i) {
    const NameDecryption& name = names.at(i);
    // A failure text is no name: it must never match an identifier.
    if (!name.ok()) {
      keyed.failures.append(
          QStringLiteral("Failed to decrypt patient %1: %2").arg(ids.at(i), name.failure));
      continue;
    }
    if (name.hasName()) keyed.idsByKey.insert(patientCacheKey(name.identifier), ids.at(i));
  }
  return keyed;
}

}  // namespace

QCoro::Task<std::optional<QString>> ExistingPatientLookup::findExistingPatient(QString identifier) {
  if (const std::optional<QString> cached = identity_.cache().lookup(identifier)) {
    logLookup(QStringLiteral("CACHE HIT - Patient found in cache: ") + *cached);
    co_return cached;
  }
  logLookup(QStringLiteral("CACHE MISS - fetching and decrypting all patients..."));
  const QHash<QString, QString> patients = co_await fetchAndDecryptPatients();
  if (patients.isEmpty()) {
    logLookup(QStringLiteral("No existing patients to compare against"));
    co_return std::nullopt;
  }
  const auto found = patients.constFind(patientCacheKey(identifier));
  if (found == patients.constEnd()) {
    logLookup(QStringLiteral("DECRYPT-MATCH MISS - New patient will be created"));
    co_return std::nullopt;
  }
  const QString patientId = *found;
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

QCoro::Task<QHash<QString, QString>> ExistingPatientLookup::fetchAndDecryptPatients() {
  QHash<QString, QString> patients;
  try {
    const std::optional<HostedUser> user = client_.auth().currentUser();
    if (!user) {
      logFetch(QStringLiteral("Cannot fetch patients without user ID"));
      co_return patients;
    }
    const std::optional<QString> passwordHash =
        co_await identity_.credentials().passwordHashIfStored();
    if (!passwordHash) {
      logFetch(QStringLiteral("Cannot decrypt without password"));
      co_return patients;
    }
    HostedQuery query = client_.from(QStringLiteral("patients"))
                            .select(QStringLiteral("id, patientnumber"))
                            .eq(QStringLiteral("user_id"), Json(user->id));
    QByteArray answer;
    try {
      answer = co_await query.executeText(kQueryLimit);
    } catch (const TimeoutError&) {
      logFetch(QStringLiteral("Supabase query timed out after 5s"));
      co_return patients;
    }
    // Thousands of rows: read, keyed and mapped on workers, so that the work the UI thread does
    // for one import does not grow with the number of stored patients.
    QCoro::Task<StoredPatientRows> reading =
        runOffThread([answer = std::move(answer)] { return readPatientRows(answer); });
    StoredPatientRows rows = co_await std::move(reading);
    if (rows.ids.isEmpty()) {
      logFetch(QStringLiteral("No existing patients found"));
      co_return patients;
    }
    QList<NameDecryption> names =
        co_await identity_.crypto().decryptAll(std::move(rows.ciphertexts), *passwordHash);
    QCoro::Task<KeyedPatients> keying =
        runOffThread([ids = std::move(rows.ids), names = std::move(names)] {
          return keyedPatients(ids, names);
        });
    KeyedPatients keyed = co_await std::move(keying);
    for (const QString& failure : keyed.failures) logFetch(failure);
    patients = std::move(keyed.idsByKey);
    logFetch(QStringLiteral("Successfully decrypted %1 patient names").arg(patients.size()));
  } catch (...) {
    logFetch(QStringLiteral("Error fetching/decrypting patients: ") +
             describeError(std::current_exception()));
    patients.clear();
  }
  co_return patients;
}

}  // namespace tirva
