#include "app/patients/existing_patient_lookup.h"

#include "app/patients/parallel_map.h"
#include "app/patients/patient_id_spans.h"
#include "app/patients/patient_name_crypto.h"
#include "app/patients/patient_rows_reader.h"
#include "app/patients/patient_services.h"
#include "app/patients/stored_patient_ids.h"
#include "app/platform/base/async.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/base/off_thread.h"
#include "app/platform/hosted/hosted_client.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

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

}  // namespace

// What one span of the stored patients held, compared with the identifier.
struct SpanMatch {
  qsizetype rows = 0;
  std::optional<QString> patientId;  // the last row of the span whose name key is the wanted one
  QStringList nameKeys;              // of the names that decrypted
  QStringList decryptionFailures;
  QStringList failures;
  std::exception_ptr error;  // the download's or reading's failure
};

// The master key asked for once, by the first span whose names can use it; the others wait for
// the same answer instead of deriving or logging a failure again.
class SharedMasterKey {
public:
  SharedMasterKey(PatientNameCrypto& crypto, QString passwordHash)
      : crypto_(crypto), passwordHash_(std::move(passwordHash)) {}

  QCoro::Task<std::optional<QByteArray>> get() {
    if (!answer_) {
      answer_ = std::make_shared<Settlement<std::optional<QByteArray>>>();
      settleFrom(crypto_.batchMasterKey(passwordHash_), answer_);
    }
    const std::shared_ptr<Settlement<std::optional<QByteArray>>> answer = answer_;
    co_return co_await answer->wait();
  }

private:
  PatientNameCrypto& crypto_;
  QString passwordHash_;
  std::shared_ptr<Settlement<std::optional<QByteArray>>> answer_;
};

namespace {

// Decrypts every stored name of a span and compares its key with the identifier's: the id of the
// last row with the same key (a later row replaces an earlier one), on the worker that decrypts.
SpanMatch compareStoredNames(const ReadRows& rows, const std::optional<QByteArray>& masterKey,
                             const QString& wantedKey) {
  SpanMatch match;
  match.rows = rows.ids.size();
  const QList<NameDecryption> names = rows.names.decrypt(masterKey, match.decryptionFailures);
  // The keys on several threads as well (a pattern per name); a failure text is no name: it must
  // never match an identifier.
  const QList<QString> nameKeys = mapInParallel<QString>(names.size(), [&names](qsizetype i) {
    const NameDecryption& name = names.at(i);
    return name.ok() && name.hasName() ? patientCacheKey(name.identifier) : QString();
  });
  match.nameKeys.reserve(names.size());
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
    match.nameKeys.append(key);
  }
  return match;
}

// The spans' answers as one, in the order of their ids: the match of the last span that has one,
// the distinct name keys of all.
StoredPatientMatch joinSpans(std::vector<SpanMatch> spans) {
  StoredPatientMatch match;
  QSet<QString> keys;
  for (SpanMatch& span : spans) {
    if (span.patientId) match.patientId = std::move(span.patientId);
    for (QString& key : span.nameKeys) keys.insert(std::move(key));
    match.decryptionFailures.append(std::move(span.decryptionFailures));
    match.failures.append(std::move(span.failures));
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
    std::vector<SpanMatch> spans;
    try {
      const std::optional<std::pair<qint64, qint64>> ids =
          co_await storedPatientIdRange(client_, user->id, kQueryLimit);
      if (!ids) {
        logFetch(QStringLiteral("No existing patients found"));
        co_return none;
      }
      // Every span starts at once; each ends within its own limit and keeps its failure, so none
      // is left running when the lookup answers.
      auto masterKey = std::make_shared<SharedMasterKey>(identity_.crypto(), *passwordHash);
      std::vector<QCoro::Task<SpanMatch>> downloads;
      for (const PatientIdSpan& span :
           patientIdSpans(ids->first, ids->second, kPatientDownloadSpans))
        downloads.push_back(matchSpan(user->id, span, wantedKey, masterKey));
      for (QCoro::Task<SpanMatch>& download : downloads)
        spans.push_back(co_await std::move(download));
      for (const SpanMatch& span : spans)
        if (span.error) std::rethrow_exception(span.error);
    } catch (const TimeoutError&) {
      logFetch(QStringLiteral("Supabase query timed out after 5s"));
      co_return none;
    }
    const bool anyRows = std::any_of(spans.begin(), spans.end(),
                                     [](const SpanMatch& span) { return span.rows > 0; });
    if (!anyRows) {
      logFetch(QStringLiteral("No existing patients found"));
      co_return none;
    }
    // Tens of thousands of keys: joined on a worker, which also frees them.
    QCoro::Task<StoredPatientMatch> joining =
        runOffThread([spans = std::make_shared<std::vector<SpanMatch>>(std::move(spans))] {
          return joinSpans(std::move(*spans));
        });
    StoredPatientMatch match = co_await std::move(joining);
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

QCoro::Task<SpanMatch> ExistingPatientLookup::matchSpan(
    QString userId, PatientIdSpan span, QString wantedKey,
    std::shared_ptr<SharedMasterKey> masterKey) {
  SpanMatch match;
  try {
    HostedQuery query = client_.from(QStringLiteral("patients"))
                            .select(QStringLiteral("id, patientnumber"))
                            .eq(QStringLiteral("user_id"), Json(userId));
    if (span.from) query.gte(QStringLiteral("id"), Json(*span.from));
    if (span.until) query.lt(QStringLiteral("id"), Json(*span.until));
    QByteArray answer = co_await query.executeText(kQueryLimit);
    // Thousands of rows: read, decrypted and compared on workers, which also free them, so that
    // the work of the UI thread for one import does not grow with the number of stored
    // patients. Each task is named before it is awaited (GCC 12, see runOffThread).
    QCoro::Task<std::shared_ptr<const ReadRows>> reading =
        runOffThread([answer = std::move(answer)] {
          StoredPatientRows rows = readPatientRows(answer);
          return std::make_shared<const ReadRows>(std::move(rows.ids), rows.ciphertexts);
        });
    std::shared_ptr<const ReadRows> rows = co_await std::move(reading);
    if (rows->ids.isEmpty()) co_return match;
    std::optional<QByteArray> key;
    if (rows->names.anyReadable()) key = co_await masterKey->get();
    QCoro::Task<SpanMatch> matching =
        runOffThread([rows = std::move(rows), key, wantedKey = std::move(wantedKey)] {
          return compareStoredNames(*rows, key, wantedKey);
        });
    match = co_await std::move(matching);
  } catch (...) {
    match.error = std::current_exception();
  }
  co_return match;
}

}  // namespace tirva
