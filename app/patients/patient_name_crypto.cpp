#include "app/patients/patient_name_crypto.h"

#include "app/patients/api_key_service.h"
#include "app/patients/parallel_map.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/base/off_thread.h"

#include <QStringList>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace tirva {

namespace {

constexpr int kSaltLength = 16;
constexpr int kIvLength = 16;
constexpr int kKeyLength = 32;
constexpr int kMasterKeyIterations = 100000;
constexpr int kHashSaltDigits = 32;
const QByteArray kRecordKeyInfo = QByteArrayLiteral("patient-encrypt");

QByteArray decodeField(const QString& field) {
  std::optional<QByteArray> bytes = base64Decode(field.toLatin1());
  if (!bytes) throw CryptoError(QStringLiteral("Invalid Base64 field"));
  return std::move(*bytes);
}

bool isHexDigit(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

NameDecryption decryptionFailure(const QString& logged, const QString& failure) {
  logWarning(QStringLiteral("Decryption error: ") + logged);
  return {{}, failure};
}

// One record's outcome as a worker thread computes it: the decryption, and the text of its
// failure for the log, which only the calling thread writes, in the records' order.
struct RecordOutcome {
  NameDecryption name;
  QString logged;
};

RecordOutcome recordFailure(const QString& logged, const QString& failure) {
  return {{{}, failure}, logged};
}

struct RecordFields {
  QByteArray salt;
  QByteArray iv;
  QByteArray encrypted;
};

// The three decoded fields of a stored text, or the failure its form gives. Any thread.
struct ParsedRecord {
  std::optional<RecordFields> fields;
  RecordOutcome failure;
};

ParsedRecord parseRecord(const QString& ciphertext) {
  if (!ciphertext.contains(QLatin1Char(':')))
    return {
        {},
        recordFailure(QStringLiteral("Invalid payload format"), PatientNameCrypto::kInvalidData)};
  const QStringList parts = ciphertext.split(QLatin1Char(':'));
  if (parts.size() != 3)
    return {{},
            recordFailure(QStringLiteral("Payload does not have 3 parts"),
                          PatientNameCrypto::kMalformedData)};
  try {
    return {RecordFields{decodeField(parts[0]), decodeField(parts[1]), decodeField(parts[2])}, {}};
  } catch (...) {
    return {{},
            recordFailure(describeError(std::current_exception()),
                          PatientNameCrypto::kDecryptionFailed)};
  }
}

// HKDF and one AES pass for a record whose fields were read. Any thread.
RecordOutcome decryptRecord(const QByteArray& masterKey, const RecordFields& record) {
  try {
    const QByteArray key = hkdfSha256(masterKey, record.salt, kRecordKeyInfo, kKeyLength);
    return {{QString::fromUtf8(aes256CbcDecrypt(key, record.iv, record.encrypted)), {}}, {}};
  } catch (...) {
    return recordFailure(describeError(std::current_exception()),
                         PatientNameCrypto::kDecryptionFailed);
  }
}

void logDecryptionFailures(const QStringList& failures) {
  for (const QString& failure : failures)
    logWarning(QStringLiteral("Decryption error: ") + failure);
}

// A batch's names and the log texts of its failures, as a worker hands them back.
struct DecryptedBatch {
  QList<NameDecryption> names;
  QStringList failures;
};

}  // namespace

struct NameBatch::Records {
  QList<ParsedRecord> parsed;
};

NameBatch::NameBatch(const QStringList& ciphertexts)
    : records_(std::make_unique<const Records>(
          Records{mapInParallel<ParsedRecord>(ciphertexts.size(), [&ciphertexts](qsizetype i) {
            return parseRecord(ciphertexts.at(i));
          })})) {}

NameBatch::~NameBatch() = default;

qsizetype NameBatch::size() const {
  return records_->parsed.size();
}

bool NameBatch::anyReadable() const {
  return std::any_of(records_->parsed.begin(), records_->parsed.end(),
                     [](const ParsedRecord& record) { return record.fields.has_value(); });
}

QList<NameDecryption> NameBatch::decrypt(const std::optional<QByteArray>& masterKey,
                                         QStringList& failures) const {
  const QList<ParsedRecord>& parsed = records_->parsed;
  QList<RecordOutcome> outcomes =
      mapInParallel<RecordOutcome>(parsed.size(), [&parsed, &masterKey](qsizetype i) {
        const ParsedRecord& record = parsed.at(i);
        if (!record.fields) return record.failure;
        if (!masterKey) return RecordOutcome{{{}, PatientNameCrypto::kDecryptionFailed}, {}};
        return decryptRecord(*masterKey, *record.fields);
      });
  QList<NameDecryption> names;
  names.reserve(outcomes.size());
  for (RecordOutcome& outcome : outcomes) {
    if (!outcome.logged.isEmpty()) failures.append(std::move(outcome.logged));
    names.append(std::move(outcome.name));
  }
  return names;
}

QCoro::Task<QByteArray> PatientNameCrypto::deriveMasterKeyInWorker(QString passwordHash,
                                                                   QString apiKey) {
  // The worker gets copies and hands back one value; the settlement lives on this thread.
  auto outcome = std::make_shared<Settlement<QByteArray>>();
  auto result = std::make_shared<std::pair<QByteArray, std::exception_ptr>>();
  QThread* worker = QThread::create([passwordHash, apiKey, result] {
    try {
      result->first = deriveMasterKey(passwordHash, apiKey);
    } catch (...) {
      result->second = std::current_exception();
    }
  });
  QObject::connect(worker, &QThread::finished, worker, [worker, result, outcome] {
    if (result->second)
      outcome->setError(result->second);
    else
      outcome->setValue(result->first);
    worker->deleteLater();
  });
  worker->start();
  co_return co_await outcome->wait();
}

PatientNameCrypto::PatientNameCrypto(ApiKeyService& apiKeys, MasterKeyDerivation derive)
    : apiKeys_(apiKeys), derive_(std::move(derive)) {}

QByteArray PatientNameCrypto::deriveMasterKey(const QString& passwordHash, const QString& apiKey) {
  if (passwordHash.size() < kHashSaltDigits)
    throw CryptoError(QStringLiteral("Password hash is shorter than 32 characters"));
  const QString saltDigits = passwordHash.left(kHashSaltDigits);
  for (const QChar digit : saltDigits) {
    if (!isHexDigit(digit)) throw CryptoError(QStringLiteral("Password hash is not hexadecimal"));
  }
  return pbkdf2HmacSha256(passwordHash.toUtf8() + apiKey.toUtf8(),
                          QByteArray::fromHex(saltDigits.toLatin1()), kMasterKeyIterations,
                          kKeyLength);
}

bool PatientNameCrypto::memoFits(const QString& userId, const QString& passwordHash) const {
  return memo_ && memo_->userId == userId && memo_->passwordHash == passwordHash;
}

QCoro::Task<QByteArray> PatientNameCrypto::cachedMasterKey(QString passwordHash) {
  const QString userId = apiKeys_.currentUserId().value_or(QString());
  // The API key is read only for a derivation: a memo hit costs no secure-store read.
  if (!memoFits(userId, passwordHash)) {
    const QString apiKey = co_await apiKeys_.fetchApiKey();
    if (apiKey.isEmpty()) throw CryptoError(QStringLiteral("No API key for the patient-name key"));
    // Concurrent first callers waited for the same fetch; the first of them derives.
    if (!memoFits(userId, passwordHash)) {
      auto key = std::make_shared<Settlement<QByteArray>>();
      memo_ = Memo{userId, passwordHash, key};
      settleFrom(derive_(passwordHash, apiKey), key);
    }
  }
  const std::shared_ptr<Settlement<QByteArray>> key = memo_->key;
  try {
    co_return co_await key->wait();
  } catch (...) {
    // Only a success is kept: the next request derives again.
    if (memo_ && memo_->key == key) memo_.reset();
    throw;
  }
}

QCoro::Task<QByteArray> PatientNameCrypto::deriveRecordKey(QString passwordHash, QByteArray salt) {
  const QByteArray masterKey = co_await cachedMasterKey(passwordHash);
  co_return hkdfSha256(masterKey, salt, kRecordKeyInfo, kKeyLength);
}

QCoro::Task<QString> PatientNameCrypto::encrypt(QString identifier, QString passwordHash) {
  if (identifier.isEmpty()) co_return QString();
  if (passwordHash.isEmpty()) {
    logWarning(QStringLiteral("Encryption error: Hashed password cannot be empty."));
    co_return QString();
  }
  try {
    const QByteArray salt = secureRandomBytes(kSaltLength);
    const QByteArray key = co_await deriveRecordKey(passwordHash, salt);
    const QByteArray iv = secureRandomBytes(kIvLength);
    const QByteArray ciphertext = aes256CbcEncrypt(key, iv, identifier.toUtf8());
    co_return QString::fromLatin1(base64Encode(salt) + ':' + base64Encode(iv) + ':' +
                                  base64Encode(ciphertext));
  } catch (...) {
    logWarning(QStringLiteral("Encryption error: ") + describeError(std::current_exception()));
  }
  co_return QString();
}

QCoro::Task<NameDecryption> PatientNameCrypto::decrypt(QString ciphertext, QString passwordHash) {
  QStringList one(ciphertext);
  const QList<NameDecryption> names = co_await decryptAll(std::move(one), passwordHash);
  co_return names.front();
}

QCoro::Task<std::optional<QByteArray>> PatientNameCrypto::batchMasterKey(QString passwordHash) {
  try {
    co_return co_await cachedMasterKey(passwordHash);
  } catch (...) {
    logWarning(QStringLiteral("Decryption error: ") + describeError(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<QList<NameDecryption>> PatientNameCrypto::decryptAll(QStringList ciphertexts,
                                                                 QString passwordHash) {
  QList<NameDecryption> names;
  if (passwordHash.isEmpty()) {
    names.reserve(ciphertexts.size());
    for (qsizetype i = 0; i < ciphertexts.size(); ++i)
      names.append(
          decryptionFailure(QStringLiteral("Hashed password cannot be empty."), kAuthRequired));
    co_return names;
  }
  // A few records are read and decrypted at once; thousands (a list, an import) on workers,
  // which also free what they made: the UI thread only hands the texts over and takes the names.
  if (ciphertexts.size() < kParallelChunk) {
    const NameBatch batch(ciphertexts);
    std::optional<QByteArray> masterKey;
    if (batch.anyReadable()) masterKey = co_await batchMasterKey(passwordHash);
    QStringList failures;
    names = batch.decrypt(masterKey, failures);
    logDecryptionFailures(failures);
    co_return names;
  }
  // Each task is named before it is awaited: GCC 12 destroys a lambda temporary of the awaiting
  // expression twice.
  QCoro::Task<std::shared_ptr<const NameBatch>> reading = runOffThread(
      [texts = std::move(ciphertexts)] { return std::make_shared<const NameBatch>(texts); });
  std::shared_ptr<const NameBatch> batch = co_await std::move(reading);
  // The master key is asked for only when a record can use it; a failure fails them all.
  std::optional<QByteArray> masterKey;
  if (batch->anyReadable()) masterKey = co_await batchMasterKey(passwordHash);
  QCoro::Task<DecryptedBatch> decrypting = runOffThread([batch = std::move(batch), masterKey] {
    DecryptedBatch done;
    done.names = batch->decrypt(masterKey, done.failures);
    return done;
  });
  DecryptedBatch decrypted = co_await std::move(decrypting);
  logDecryptionFailures(decrypted.failures);
  co_return std::move(decrypted.names);
}

void PatientNameCrypto::clearLocalData() {
  memo_.reset();
}

}  // namespace tirva
