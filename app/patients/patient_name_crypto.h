#pragma once

#include "app/auth/local_data.h"
#include "app/platform/base/async.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace tirva {

class ApiKeyService;

// A decryption's outcome: the identifier, or one of the failure texts that readers of the
// stored format know ("Error: Auth Required", "Error: Invalid Data", "Error: Malformed Data",
// "Error Decrypting"). A failure is never a name.
struct NameDecryption {
  QString identifier;
  QString failure;

  bool ok() const { return failure.isEmpty(); }
  // A name to show, cache and compare: decrypted and not empty.
  bool hasName() const { return ok() && !identifier.isEmpty(); }
};

// Stored texts read into their fields, for decrypting many at once: made and used on any thread
// (a worker, for thousands), and shared read-only.
class NameBatch {
public:
  explicit NameBatch(const QStringList& ciphertexts);
  ~NameBatch();
  NameBatch(const NameBatch&) = delete;
  NameBatch& operator=(const NameBatch&) = delete;

  qsizetype size() const;
  // Whether any text has the stored form, so that a master key can decrypt it.
  bool anyReadable() const;
  // Every text's decryption in order; without `masterKey` every readable one fails. The log
  // texts of the failures go to `failures`, in order. A large batch is computed on the calling
  // thread and Qt's pool and blocks until done.
  QList<NameDecryption> decrypt(const std::optional<QByteArray>& masterKey,
                                QStringList& failures) const;

private:
  struct Records;
  std::unique_ptr<const Records> records_;
};

// Encrypts and decrypts patient identifiers in the stored format of `patients.patientnumber`:
// Base64(salt) ":" Base64(iv) ":" Base64(AES-256-CBC with PKCS#7 over the UTF-8 identifier),
// with a 16-byte random salt and IV per text. The record key is HKDF-SHA-256 of the master key
// with that salt and the info "patient-encrypt"; the master key is PBKDF2-HMAC-SHA-256 (100,000
// iterations, 32 bytes) of the password hash followed by the API key, salted with the first 32
// hex digits of the hash. Every device of a user derives the same keys.
//
// The master key is derived once per user and password hash (the memo) and only with an API
// key: without one nothing is encrypted or decrypted, so no identifier is ever stored under a
// key that later runs cannot derive. The API key is read for the derivation only, so a record
// costs one HKDF and one AES pass and no secure-store read. A failed derivation is never kept.
// Sign-out empties the memo.
class PatientNameCrypto final : public LocalDataOwner {
public:
  static inline const QString kAuthRequired = QStringLiteral("Error: Auth Required");
  static inline const QString kInvalidData = QStringLiteral("Error: Invalid Data");
  static inline const QString kMalformedData = QStringLiteral("Error: Malformed Data");
  static inline const QString kDecryptionFailed = QStringLiteral("Error Decrypting");

  // The master-key derivation from password hash and API key; by default PBKDF2 in a worker
  // thread, so the user interface does not stall for it.
  using MasterKeyDerivation =
      std::function<QCoro::Task<QByteArray>(QString passwordHash, QString apiKey)>;
  static QCoro::Task<QByteArray> deriveMasterKeyInWorker(QString passwordHash, QString apiKey);

  explicit PatientNameCrypto(ApiKeyService& apiKeys,
                             MasterKeyDerivation derive = deriveMasterKeyInWorker);

  // The ciphertext text, or an empty text on any failure (logged without the identifier).
  QCoro::Task<QString> encrypt(QString identifier, QString passwordHash);
  // Never throws; failures are logged and answered as failure texts.
  QCoro::Task<NameDecryption> decrypt(QString ciphertext, QString passwordHash);
  // The same for many records, in their order, with one master-key request for all of them:
  // a list or an import of thousands costs one HKDF and one AES pass per record, not a task.
  // Thousands are read and decrypted on workers: the UI thread's share does not grow with them.
  QCoro::Task<QList<NameDecryption>> decryptAll(QStringList ciphertexts, QString passwordHash);
  // The master key for a batch: none, logged as a decryption error, when it cannot be had.
  QCoro::Task<std::optional<QByteArray>> batchMasterKey(QString passwordHash);

  // The AES key of one ciphertext. Throws when the master key cannot be had.
  QCoro::Task<QByteArray> deriveRecordKey(QString passwordHash, QByteArray salt);
  // The master key through the memo. Throws CryptoError without an API key or for a hash
  // that does not start with 32 hexadecimal digits.
  QCoro::Task<QByteArray> cachedMasterKey(QString passwordHash);
  // The derivation itself, on the calling thread. Throws CryptoError.
  static QByteArray deriveMasterKey(const QString& passwordHash, const QString& apiKey);

  void clearLocalData() override;

private:
  struct Memo {
    QString userId;
    QString passwordHash;
    std::shared_ptr<Settlement<QByteArray>> key;
  };

  bool memoFits(const QString& userId, const QString& passwordHash) const;

  ApiKeyService& apiKeys_;
  MasterKeyDerivation derive_;
  std::optional<Memo> memo_;
};

}  // namespace tirva
