/*
 * Reads and writes the two secrets, keeping only the password hash in memory. Readers that arrive
 * during a read wait on the same settlement, and a failed or empty result clears it so that the
 * next call tries again.
 */
#include "app/patients/credential_store.h"

#include "app/auth/auth_service.h"
#include "app/platform/base/errors.h"
#include "app/platform/base/log.h"
#include "app/platform/storage/secure_store.h"

namespace tirva {

CredentialStore::CredentialStore(SecureStore& store) : store_(store) {}

QCoro::Task<std::optional<QString>> CredentialStore::readPasswordHash() {
  if (!passwordHash_) {
    passwordHash_ = std::make_shared<Settlement<std::optional<QString>>>();
    settleFrom(store_.read(AuthService::kUserPasswordKey), passwordHash_);
  }
  // The local copy keeps the settlement alive if the session is forgotten during the wait, and
  // lets the checks below clear the field only while it still holds this read, not a newer one.
  const std::shared_ptr<Settlement<std::optional<QString>>> pending = passwordHash_;
  std::optional<QString> hash;
  try {
    hash = co_await pending->wait();
  } catch (...) {
    if (passwordHash_ == pending) passwordHash_.reset();
    throw;
  }
  // A missing hash may be written any moment (registration, sign-in): the next read looks again.
  if ((!hash || hash->isEmpty()) && passwordHash_ == pending) passwordHash_.reset();
  co_return hash;
}

QCoro::Task<std::optional<QString>> CredentialStore::passwordHashIfStored() {
  std::optional<QString> hash;
  try {
    hash = co_await readPasswordHash();
  } catch (...) {
    logWarning(QStringLiteral("Error reading the password hash: ") +
               describeError(std::current_exception()));
  }
  // An empty hash is reported as none, so callers need only one test.
  if (hash && hash->isEmpty()) hash.reset();
  co_return hash;
}

QCoro::Task<std::optional<QString>> CredentialStore::readApiKey() {
  co_return co_await store_.read(AuthService::kUserApiKeyKey);
}

QCoro::Task<> CredentialStore::saveApiKey(QString value) {
  co_await store_.write(AuthService::kUserApiKeyKey, value);
}

}  // namespace tirva
