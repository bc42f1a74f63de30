#include "app/patients/patient_name_crypto.h"

#include "app/patients/api_key_service.h"
#include "app/patients/parallel_map.h"
#include "app/platform/base/crypto.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"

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

}  // namespace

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

QCoro::Task<std::optional<QByteArray>> PatientNameCrypto::batchMasterKey(
    const QString& passwordHash) {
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
  names.reserve(ciphertexts.size());
  if (passwordHash.isEmpty()) {
    for (qsizetype i = 0; i < ciphertexts.size(); ++i)
      names.append(
          decryptionFailure(QStringLiteral("Hashed password cannot be empty."), kAuthRequired));
    co_return names;
  }
  // Thousands of records (a list, an import) are read and decrypted on several cores; the
  // workers share the texts and the key read-only and answer each record in its place.
  const auto texts = std::make_shared<const QStringList>(std::move(ciphertexts));
  const auto parse = [texts](qsizetype i) { return parseRecord(texts->at(i)); };
  QList<ParsedRecord> fields = co_await mapInParallel<ParsedRecord>(texts->size(), parse);
  const auto parsed = std::make_shared<const QList<ParsedRecord>>(std::move(fields));
  // The master key is asked for only when a record can use it; a failure fails them all.
  const bool anyReadable = std::any_of(parsed->begin(), parsed->end(),
                                       [](const ParsedRecord& record) { return record.fields; });
  std::optional<QByteArray> masterKey;
  if (anyReadable) masterKey = co_await batchMasterKey(passwordHash);
  const auto decrypt = [parsed, masterKey](qsizetype i) {
    const ParsedRecord& record = parsed->at(i);
    if (!record.fields) return record.failure;
    if (!masterKey) return RecordOutcome{{{}, kDecryptionFailed}, {}};
    return decryptRecord(*masterKey, *record.fields);
  };
  QList<RecordOutcome> outcomes = co_await mapInParallel<RecordOutcome>(parsed->size(), decrypt);
  for (RecordOutcome& outcome : outcomes) {
    if (!outcome.logged.isEmpty())
      logWarning(QStringLiteral("Decryption error: ") + outcome.logged);
    names.append(std::move(outcome.name));
  }
  co_return names;
}

void PatientNameCrypto::clearLocalData() {
  memo_.reset();
}

}  // namespace tirva
